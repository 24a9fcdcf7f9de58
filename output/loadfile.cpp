#include "loadfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace tarvelle {

namespace {

std::string failure(const QString &path, const std::string &reason)
{
    return "Could not save " + QDir::toNativeSeparators(path).toStdString() + ": " + reason + ".";
}

// A folder the user may not write to is the usual reason on a desktop; say
// what to do about it rather than only what went wrong.
std::string openFailureReason(const QString &directory, const QString &systemReason)
{
    const QByteArray native = QFile::encodeName(directory);
    if (::access(native.constData(), W_OK) != 0 && errno == EACCES) {
        return "the folder " + QDir::toNativeSeparators(directory).toStdString()
               + " is not writable for you. Move the program to a folder of your own"
                 " (for example in your home folder) and start it from there";
    }
    return systemReason.toStdString();
}

} // namespace

SaveResult WriteLoadFile(LoadingState &state, SeatColors colors, std::string_view cargoText,
                         const std::string &directory)
{
    const QString folder = QDir(QString::fromStdString(directory)).absolutePath();
    const QString path = QDir(folder).filePath(QString::fromLatin1(LoadFileName.data(),
                                                                   qsizetype(LoadFileName.size())));
    LoadFileContent content;
    try {
        content = ComposeLoadFile(state, colors, cargoText);
    } catch (const OverflowError &error) {
        return {false, failure(path, error.what())};
    }

    // Unbuffered, so that a write that fails (a full disk) fails here and is
    // never hidden behind a flush that commit() would not check.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, failure(path, openFailureReason(folder, file.errorString()))};
    const auto size = qint64(content.bytes.size());
    if (file.write(content.bytes.data(), size) != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, failure(path, reason.toStdString())};
    }
    if (!file.commit())
        return {false, failure(path, file.errorString().toStdString())};

    state.StationIndex = content.stationIndex;
    state.CargoWeight = content.cargoWeight;
    return {true, {}};
}

} // namespace tarvelle
