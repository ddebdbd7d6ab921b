/*
 * Moves one fixed-size input record per step between the step state and two files.
 * IO_OpenRecording opens playback before recording, so the record path can be compared with the
 * open playback file. IO_PlaybackStep decodes a record into IO_Step, and IO_RecordStep encodes
 * IO_Step once the step is settled. IO_CloseRecording closes both files and resets the shared
 * state.
 */
#include "runner/run/InputRecording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runner/core/Console.h"
#include "runner/run/CommandLine.h"
#include "runner/run/InputRecord.h"
#include "runner/run/InputState.h"

namespace {

// A descriptor of -1 means that half is off; playbackEnded is reset only by IO_CloseRecording.
struct RecordingFiles {
    int record = -1;
    int playback = -1;
    bool playbackEnded = false;
};
RecordingFiles g_files;

void Say(const char* what, const std::string& path, const char* why)
{
    MainConsole->Output("Input %s: cannot use \"%s\" (%s); %s is off\n", what, path.c_str(), why, what);
}

// Reads up to `size` bytes, through short reads; the count read.
size_t ReadFully(int fd, uint8_t* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero (end of file) or a failure other than EINTR ends the loop with a short count.
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

bool WriteFully(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

// Non-blocking at open, so that a FIFO without a writer cannot hold the
// start-up; anything but a regular file is then refused.
int OpenPlayback(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Say("playback", path, strerror(errno));
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        Say("playback", path, "not a regular file");
        return -1;
    }
    return fd;
}

bool SameFile(int fd, const std::string& path)
{
    struct stat open {}, named {};
    // Identity is by device and inode, so another name for the playback file is caught too; a
    // closed playback, or a record path that does not exist yet, compares unequal.
    return fd >= 0 && fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A FIFO without a reader fails at once rather than blocking the start-up;
// a FIFO with one, or any other file that is not regular, is refused.
int OpenRecord(const std::string& path, int playback)
{
    // Checked before the open because O_TRUNC would empty the playback file before any record of
    // it was read.
    if (SameFile(playback, path)) {
        Say("recording", path, "it is the playback file");
        return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        Say("recording", path, strerror(errno));
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        Say("recording", path, "not a regular file");
        return -1;
    }
    return fd;
}

int32_t TextLength(const int32_t* text)
{
    // At most IO_TEXT_CAPACITY - 1 code points are counted, so a decoded text that lacks a
    // terminator still yields a length below the capacity.
    int32_t length = 0;
    while (length < IO_TEXT_CAPACITY - 1 && text[length] != 0) ++length;
    return length;
}

}  // namespace

void IO_OpenRecording()
{
    IO_CloseRecording();
    const CommandLineOptions& options = CommandLine_Options;
    if (options.playback)
        g_files.playback = OpenPlayback(options.playbackFile);
    if (options.record)
        g_files.record = OpenRecord(options.recordFile, g_files.playback);
}

void IO_CloseRecording()
{
    if (g_files.record >= 0)
        close(g_files.record);
    if (g_files.playback >= 0)
        close(g_files.playback);
    g_files = RecordingFiles{};
}

bool IO_PlayingBack() { return g_files.playback >= 0; }

bool IO_Recording() { return g_files.record >= 0; }

bool IO_PlaybackStep()
{
    if (g_files.playback < 0)
        return false;
    if (g_files.playbackEnded)
        return true;
    uint8_t record[INPUT_RECORD_SIZE];
    // A record cut short is dropped, and later steps answer true without reading: keys down and
    // buttons held stay as last decoded, while the marks IO_Update cleared stay clear.
    if (ReadFully(g_files.playback, record, sizeof record) < sizeof record) {
        g_files.playbackEnded = true;
        return true;
    }
    InputRecord_Decode(record, IO_Step);
    // IO_TextLength serves both text copies, so it is recounted from the decoded text.
    IO_TextLength = TextLength(IO_Step.text);
    return true;
}

void IO_RecordStep()
{
    if (g_files.record < 0)
        return;
    uint8_t record[INPUT_RECORD_SIZE];
    InputRecord_Encode(IO_Step, record);
    if (!WriteFully(g_files.record, record, sizeof record)) {
        MainConsole->Output("Input recording: writing failed (%s); recording is off\n", strerror(errno));
        close(g_files.record);
        g_files.record = -1;
    }
}
