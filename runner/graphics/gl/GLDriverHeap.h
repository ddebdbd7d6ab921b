#pragma once
// Keeps the heap memory the GL driver frees at every draw.
//
// The software rasteriser allocates its shaded vertices and its binned
// triangles for each draw and frees them when the draw is sent. With
// glibc's default trim threshold the freed top of the heap went back to the
// kernel after nearly every draw and was faulted in page by page by the
// next one: a few hundred page faults a frame for a room of 20,000 small
// sprites, a quarter of the frame's time on the main thread. A threshold
// above one frame's churn keeps that memory for the next draw.
void GLDriver_KeepHeap();
