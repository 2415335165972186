/*
 * Reads the token from its file and checks Authorization values against it. FromFile() passes on
 * the file's own problems, then applies the length limits; Matches() hashes both sides and
 * compares the digests.
 */
#include "bearertoken.h"

#include "secretfile.h"

#include <QCryptographicHash>

namespace BearerToken {

Read FromFile(const QString &path)
{
    Read read;
    // One byte more than the limit is asked for, so that the check below can tell a file of
    // exactly 4096 bytes from a longer one.
    const SecretFile::Read file = SecretFile::FromFile(path, kMaxBytes + 1);
    switch (file.problem) {
    case SecretFile::Read::Problem::None:
        break;
    case SecretFile::Read::Problem::Unreadable:
        read.problem = Read::Problem::Unreadable;
        read.detail = file.detail;
        return read;
    case SecretFile::Read::Problem::OpenToOthers:
        read.problem = Read::Problem::OpenToOthers;
        read.mode = file.mode;
        return read;
    }
    const qsizetype newline = file.bytes.indexOf('\n');
    read.token = (newline < 0 ? file.bytes : file.bytes.left(newline)).trimmed();
    // The minimum applies to the trimmed first line, the maximum to the whole file.
    if (read.token.size() < kMinBytes || file.bytes.size() > kMaxBytes) {
        read.problem = Read::Problem::TooShort;
        read.token.clear();
    }
    return read;
}

bool Matches(const QByteArray &token, QByteArrayView authorization)
{
    static constexpr QByteArrayView kScheme = "Bearer ";
    const bool scheme = authorization.size() > kScheme.size()
        && QByteArrayView(authorization.first(kScheme.size())).compare(kScheme, Qt::CaseInsensitive)
            == 0;
    // Without the scheme an empty value is still hashed and compared; the last line refuses it.
    const QByteArrayView given = scheme ? authorization.sliced(kScheme.size()) : QByteArrayView();
    // Digests of the same length compared in full: neither the token's length nor the place of
    // the first difference shows in the time taken.
    const QByteArray a = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return scheme && !token.isEmpty() && difference == 0;
}

} // namespace BearerToken
