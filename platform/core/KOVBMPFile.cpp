/*
 * Loads BMP files into pixel images and saves images as BMP. Loading checks the file's type and
 * size, reads it whole and passes the bytes to KOVDecodeBMP. Saving sends the encoder's header and
 * then batches of rows to a KOVReplacingFile, and reports success only if the final Commit
 * succeeds.
 */
#include "KOVBMPCodec.h"
#include "KOVReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A BMP cannot describe more than 4 GiB; a bigger "BMP" is refused before anything is read.
constexpr uint64_t maxFileBytes = 0xFFFFFFFFull;
// Rows are written in batches of about this many bytes.
constexpr size_t writeBatchBytes = 1 << 20;

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

// A read may return fewer bytes than asked, so this loops until `size` is met. Reaching the end
// early, as when the file shrank after fstat, counts as failure.
bool readAll(int fd, unsigned char* into, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

KOVPixelImage* KOVPixelImage::CreateFromFile(const KOVString& path, int /*readOnlyState*/, int /*flags*/) {
    // O_NONBLOCK: a FIFO or device at the path must not hang the open; it is refused below.
    const FileDescriptor file{::open(path.CastToCharPtr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        uint64_t(info.st_size) > maxFileBytes)
        return nullptr;
    const size_t size = static_cast<size_t>(info.st_size);
    std::unique_ptr<unsigned char, FreeDeleter> bytes(static_cast<unsigned char*>(std::malloc(size)));
    if (!bytes || !readAll(file.fd, bytes.get(), size))
        return nullptr;
    // The buffer is freed on return, so the decoded image must not point into it.
    return KOVDecodeBMP(bytes.get(), size);
}

int WriteBMPPixelImage(const KOVPixelImage* image, const KOVString& path, int /*flags*/) {
    if (!image) {
        errno = EINVAL;
        return 0;
    }
    try {
        const KOVBMPEncoder encoder(*image);
        if (!encoder.IsValid()) {
            errno = EINVAL;
            return 0;
        }
        KOVReplacingFile file(path.str());
        if (!file.IsOpen() || !file.Write(encoder.GetHeader().data(), encoder.GetHeader().size()))
            return 0;
        const size_t rowBytes = encoder.GetRowBytes();
        // Rows of 4000 bytes go 262 to a batch. A row of a batch or more goes alone; plain
        // division could give 0, and the loop below would never advance.
        const size_t rowsPerBatch = rowBytes >= writeBatchBytes ? 1 : writeBatchBytes / rowBytes;
        std::vector<unsigned char> batch(rowsPerBatch * rowBytes);
        // The inner loop advances `row`; the last batch may be partly filled, hence the write of
        // `filled` rows only.
        for (int row = 0; row < encoder.GetRowCount();) {
            size_t filled = 0;
            for (; filled < rowsPerBatch && row < encoder.GetRowCount(); ++filled, ++row)
                encoder.EncodeRow(row, batch.data() + filled * rowBytes);
            if (!file.Write(batch.data(), filled * rowBytes))
                return 0;
        }
        return file.Commit() ? 1 : 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
}
