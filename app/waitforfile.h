#pragma once
#include <QString>

#include <functional>

// --watch on a file that is not there yet: waits, said once unless quiet, until the file is
// there, has been quiet for PictureWatch::kQuietMs and gives what ready() needs (a picture
// that loads, a text that reads); a file that is there but stays unready for
// PictureWatch::kBrokenMs ends the wait too, for the caller to refuse it in its own words.
// ExitStatus::kDone then, or kInterrupted (said) on Ctrl-C, SIGTERM or SIGHUP. A file that is
// there already is not waited for.
int WaitForFile(const QString &path, bool quiet, const std::function<bool()> &ready);
