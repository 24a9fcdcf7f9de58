#include "loadfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tarvelle {

namespace {

std::string failure(const QString &path, const std::string &reason)
{
    return "Could not save " + QDir::toNativeSeparators(path).toStdString() + ": " + reason + ".";
}

// Qt leaves the text empty for some failed writes (past a file size limit);
// the system's own text for the error still says what happened.
std::string systemReason(const QFileDevice &file, int savedErrno)
{
    const QString reason = file.errorString();
    if (!reason.isEmpty() && reason != QLatin1String("Unknown error"))
        return reason.toStdString();
    return savedErrno != 0 ? std::strerror(savedErrno) : "the system gave no reason";
}

// A folder the user may not write to is the usual reason on a desktop; say
// what to do about it rather than only what went wrong.
std::string openFailureReason(const QString &directory, const QFileDevice &file, int savedErrno)
{
    const QByteArray native = QFile::encodeName(directory);
    if (::access(native.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
        return "the folder " + QDir::toNativeSeparators(directory).toStdString()
            + " is not writable for you. Move the program's folder to a place of your own"
              " (for example in your home folder) and start it from there";
    }
    return systemReason(file, savedErrno);
}

} // namespace

SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const std::string &directory)
{
    const QString folder = QDir(QString::fromStdString(directory)).absolutePath();
    const QString path = QDir(folder).filePath(
        QString::fromLatin1(LoadFileName.data(), qsizetype(LoadFileName.size())));
    LoadFileContent content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &error) {
        return {false, failure(path, error.what())};
    }

    // Unbuffered, so that a write that fails (a full disk) fails here and is
    // never hidden behind a flush that commit() would not check.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int savedErrno = errno;
        return {false, failure(path, openFailureReason(folder, file, savedErrno))};
    }
    const auto size = qint64(content.bytes.size());
    errno = 0;
    if (file.write(content.bytes.data(), size) != size) {
        const std::string reason = systemReason(file, errno);
        file.cancelWriting();
        return {false, failure(path, reason)};
    }
    errno = 0;
    if (!file.commit()) {
        const int savedErrno = errno;
        return {false, failure(path, systemReason(file, savedErrno))};
    }

    state.StationIndex = content.stationIndex;
    state.CargoWeight = content.cargoWeight;
    return {true, {}};
}

} // namespace tarvelle
