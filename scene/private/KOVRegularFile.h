#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Opens `path` for reading only when it is a regular file (a link to one included). The open
// does not block: a FIFO, a device or a socket at the path is refused at once instead of
// waiting for a writer. Returns the descriptor (blocking again, close-on-exec), or -1 with a
// short reason in `why` ("is a FIFO", "No such file or directory").
int KOVOpenRegularFile(const std::string& path, std::string& why);

// Owns a descriptor (or -1) and closes it.
class KOVFileDescriptor {
public:
    explicit KOVFileDescriptor(int fd) : _fd(fd) {}
    ~KOVFileDescriptor();
    KOVFileDescriptor(const KOVFileDescriptor&) = delete;
    KOVFileDescriptor& operator=(const KOVFileDescriptor&) = delete;
    int Get() const { return _fd; }

private:
    int _fd;
};

// Reads exactly `size` bytes unless the file ends first; returns the bytes read, or -1 on an
// error (errno tells it).
ssize_t KOVReadFully(int fd, unsigned char* data, size_t size);
