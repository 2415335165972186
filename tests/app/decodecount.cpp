// Preloaded into the program under test: each JPEG decode (TurboJPEG's tjDecompress2) adds a
// line to the file $MORVANE_DECODE_COUNT names, then the library's own function runs.
#include <turbojpeg.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int tjDecompress2(tjhandle handle, const unsigned char *jpegBuf, unsigned long jpegSize,
                             unsigned char *dstBuf, int width, int pitch, int height,
                             int pixelFormat, int flags)
{
    if (const char *path = std::getenv("MORVANE_DECODE_COUNT")) {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(fd, "1\n", 2);
            ::close(fd);
        }
    }
    using Decompress = int (*)(tjhandle, const unsigned char *, unsigned long, unsigned char *, int,
                               int, int, int, int);
    static const auto real = reinterpret_cast<Decompress>(::dlsym(RTLD_NEXT, "tjDecompress2"));
    return real(handle, jpegBuf, jpegSize, dstBuf, width, pitch, height, pixelFormat, flags);
}
