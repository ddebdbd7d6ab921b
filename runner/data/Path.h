#pragma once
// Paths: control points (position and speed in percent) that instances
// follow, and the curve computed from them, straight or smooth, with its
// length and travel time. The path table holds them by resource index
// (slots never move; paths made at run time are appended). Main thread
// only.

#include <cstdint>
#include <vector>

struct WadChunk;

struct PathControlPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;  // percent of the path speed
};

struct PathComputedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
    float distance = 0.0f;  // along the curve from the first point
};

class CPath {
public:
    // Adds at the end; the new point's index.
    int32_t AddPoint(float x, float y, float speed);
    // Index 0 to the count; other indexes change nothing.
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Clear();
    // The other path's control points after this path's; null adds nothing.
    void Append(const CPath* other);
    // Kind, closed, precision and control points of the other path.
    void Assign(const CPath* other);
    // A line strip in the draw colour through points every 4 units of the
    // length (closed paths back to the start); unless absolute, moved so
    // that the start lies at (x, y).
    void Draw(float x, float y, bool absolute) const;
    // Anything but 1 (smooth) is 0 (straight).
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0 to 8.
    void SetPrecision(int32_t precision);
    // Transforms about the centre of the control points' bounding box.
    void Shift(float dx, float dy);
    void Rotate(float degrees);
    void Rescale(float xFactor, float yFactor);
    void Flip();
    void Mirror();
    void Reverse();

    // The control point; {0, 0, 1} outside the list.
    PathControlPoint GetPoint(int32_t index) const;
    // The point at `t` (0 the start, 1 the end) and its speed; (0, 0, 100)
    // without computed points.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetLength() const { return length_; }
    float GetTime() const { return time_; }
    int32_t GetKind() const { return kind_; }
    bool GetClosed() const { return closed_; }
    int32_t GetPrecision() const { return precision_; }
    int32_t GetCount() const { return int32_t(points_.size()); }
    const std::vector<PathComputedPoint>& Computed() const { return computed_; }

    // Reads a record of the data image (already checked to lie inside it);
    // the precision as stored.
    void LoadFromData(int32_t kind, bool closed, int32_t precision, std::vector<PathControlPoint> points);
    // Kind, closed and every control point at once, the curve computed once
    // (a path written point by point recomputes it after each point). The
    // precision stays; the point storage is reused, so rewriting a path of
    // no more points than before allocates nothing.
    void SetPoints(int32_t kind, bool closed, const PathControlPoint* points, int32_t count);

private:
    // The curve (straight or smooth by kind), then its length and time.
    void Compute();
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int32_t depth, PathComputedPoint a, PathComputedPoint b, PathComputedPoint e);
    void ComputeLength();
    // The centre of the control points' bounding box.
    void Centre(float* cx, float* cy) const;

    std::vector<PathControlPoint> points_;
    std::vector<PathComputedPoint> computed_;
    int32_t kind_ = 0;
    bool closed_ = true;
    int32_t precision_ = 4;
    float length_ = 0.0f;
    float time_ = 0.0f;
};

// The PATH reader: u32 count, then count u32 record offsets (0: an empty
// slot); a record is {name, kind, closed, precision, point count, points of
// three f32}. False, with the load error set, when any offset, count or
// name lies outside the image.
bool Path_Load(const WadChunk& chunk);
// Empties the table (before the second pass reads any chunk).
void Path_Init();
// Shut-down: every path freed.
void Path_FreeAll();

// The path with the index; null for an index without a path.
CPath* Path_Get(int32_t index);
bool Path_Exists(int32_t index);
// A new empty path at the end, named "__newpath<index>"; its index.
int32_t Path_Add();
// A copy at the end; -1 for a missing path.
int32_t Path_Duplicate(int32_t index);
// Copies the source into the destination slot; false for a missing source,
// a destination outside the table, or the same path (reported).
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
int32_t Path_FindByName(const char* name);
const char* Path_GetName(int32_t index);
int32_t Path_Count();
int32_t Path_CountUsed();

// What instances following a path use.
float Path_GetLength(CPath* path);
void Path_GetPosition(CPath* path, float position, float* outX, float* outY, float* outSpeed);
