#include "wholeprogram.h"

#include "commandline.h"
#include "exitstatus.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

class WholeProgramText
{
    Q_DECLARE_TR_FUNCTIONS(WholeProgramText)
};

std::vector<char *> g_arguments;

// Where the whole program lies beside this one: as installed, and in the build tree.
constexpr const char *kPlaces[] = { MORVANE_WHOLE_INSTALLED, MORVANE_WHOLE_IN_BUILD };

// Standard input made a file holding `bytes`, as if they had not been read.
bool GiveBack(const QByteArray &bytes)
{
    const int fd = ::memfd_create("morvane-input", 0);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    const bool given = ::lseek(fd, 0, SEEK_SET) == 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
    if (fd != STDIN_FILENO) // standard input was closed: the file took its place
        ::close(fd);
    return given;
}

} // namespace

namespace WholeProgram {

void Remember(int argc, char *argv[])
{
    g_arguments.assign(argv, argv + argc);
    g_arguments.push_back(nullptr);
}

int Become(const std::optional<QByteArray> &input)
{
    if (input && !GiveBack(*input)) {
        CommandLine::PrintError(
            WholeProgramText::tr("Standard input cannot be kept for the rest of morvane: %1.")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return ExitStatus::kUsage;
    }
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Said of the installed place, unless one was there and could not be started.
    QString place = error ? QStringLiteral("/proc/self/exe") : QString();
    int problem = error ? error.value() : ENOENT;
    if (!error) {
        for (const char *relative : kPlaces) {
            const std::filesystem::path whole = (self.parent_path() / relative).lexically_normal();
            ::execv(whole.c_str(), g_arguments.data());
            if (place.isEmpty() || (problem == ENOENT && errno != ENOENT)) {
                place = QString::fromStdString(whole.string());
                problem = errno;
            }
        }
    }
    CommandLine::PrintError(WholeProgramText::tr("The rest of morvane (%1) cannot be started: "
                                                 "%2. Install the program again.")
                                .arg(place, QString::fromLocal8Bit(std::strerror(problem))));
    return ExitStatus::kUsage;
}

} // namespace WholeProgram
