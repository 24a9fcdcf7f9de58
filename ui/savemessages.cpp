/*
 * Turns the reason a Save reports into one finished sentence for the user. SaveMessage chooses the
 * frame: NotRecorded has a sentence of its own, and every other cause gets the file's name
 * followed by what Why returns. Why picks the words by cause and fills their gaps with paths, file
 * kinds, advice or the system's error text from the small helpers before it. The fixed wording
 * comes through Say, which finds it in Table and translates it at the time of the call. No state
 * is kept between calls.
 */
#include "savemessages.h"

#include "output/platform.h"

#include <QCoreApplication>

namespace tarvelle {

namespace {

namespace fs = std::filesystem;

// The pieces a message is made of; each is one row of the table below.
enum class Words {
    CouldNotSave,
    NotRecorded,
    ProgramFolder,
    CrewWeightOutOfRange,
    CargoWeightOutOfRange,
    NotAFile,
    NotAFileThroughLink,
    // This and the next four are the kinds KindWords chooses from; they fill a gap in NotAFile or
    // NotAFileThroughLink.
    Directory,
    Device,
    NamedPipe,
    Socket,
    OtherThanAFile,
    LinkLeadsNowhere,
    TooManyLinks,
    LinkOfAnotherUser,
    LinkOfAnotherUserOnTheWay,
    EarlierFileReadOnly,
    FileOfAnotherUser,
    FolderNotWritable,
    FolderOnReadOnlyDisk,
    // This and the next three are the advice AdviceWords chooses from, the %2 of FolderNotWritable
    // and FolderOnReadOnlyDisk.
    MakeWritableOrMove,
    MoveToWritableDisk,
    Move,
    MoveIntoHome,
    EarlierFileKept,
    PathTooLong,
    FolderRemoved,
    InUse,
};

// Ties a key to its untranslated English text. The pointer refers to a string literal, so it stays
// valid for the whole run.
struct Row
{
    Words words;
    const char *text;
};

// Yields the plain literal, so Table can be constexpr and nothing is translated before Say runs.
// The context here must stay the same as the one in Say, or a translation filed under it is not
// found.
#define SAVE_WORDS(text) QT_TRANSLATE_NOOP("tarvelle::SaveMessage", text)

// Every sentence a Save can show. %1, %2: names and the system's words, as
// each row's use below gives them.
constexpr Row Table[] = {
    {Words::CouldNotSave, SAVE_WORDS("Could not save %1: %2.")},
    {Words::NotRecorded,
     SAVE_WORDS("%1 holds the new loading, but the disk reported an error while recording it "
                "(%2): it may be lost if the computer stops now. Save again to make sure.")},
    {Words::ProgramFolder, SAVE_WORDS("the program's folder")},
    {Words::CrewWeightOutOfRange, SAVE_WORDS("the crew weight is out of range")},
    {Words::CargoWeightOutOfRange, SAVE_WORDS("the cargo weight is out of range")},
    {Words::NotAFile, SAVE_WORDS("it is %1, not a file; nothing was replaced")},
    {Words::NotAFileThroughLink,
     SAVE_WORDS("it is a link to %1, which is %2, not a file; nothing was replaced")},
    {Words::Directory, SAVE_WORDS("a directory")},
    {Words::Device, SAVE_WORDS("a device")},
    {Words::NamedPipe, SAVE_WORDS("a named pipe")},
    {Words::Socket, SAVE_WORDS("a socket")},
    {Words::OtherThanAFile, SAVE_WORDS("something other than a file")},
    {Words::LinkLeadsNowhere,
     SAVE_WORDS("it is a link to %1, which does not exist; nothing was written")},
    {Words::TooManyLinks, SAVE_WORDS("it is a chain of more than %1 links; nothing was replaced")},
    {Words::LinkOfAnotherUser,
     SAVE_WORDS("it is a link made by another user, which Save does not follow; nothing was "
                "written. Ask that user to remove it, or move the program's folder to a place "
                "of your own and start it from there")},
    {Words::LinkOfAnotherUserOnTheWay,
     SAVE_WORDS("it leads through %1, a link made by another user, which Save does not follow; "
                "nothing was written. Ask that user to remove it, or move the program's folder "
                "to a place of your own and start it from there")},
    {Words::EarlierFileReadOnly,
     SAVE_WORDS("it is not writable for you (read-only), so it was left as it is; make it "
                "writable, or remove it, if Save may replace it")},
    {Words::FileOfAnotherUser,
     SAVE_WORDS("it belongs to another user, and you may not replace it, so the earlier file "
                "was kept. Ask that user to let you replace it, or move the program's folder to "
                "a place of your own and start it from there")},
    {Words::FolderNotWritable, SAVE_WORDS("the folder %1 is not writable for you. %2")},
    {Words::FolderOnReadOnlyDisk,
     SAVE_WORDS("the folder %1 is not writable: it is on a disk that is read-only. %2")},
    {Words::MakeWritableOrMove,
     SAVE_WORDS("Make it writable for you, or move the program's folder to another place of "
                "your own, and start it from there")},
    {Words::MoveToWritableDisk,
     SAVE_WORDS("Move the program's folder to a place of your own on a writable disk and start "
                "it from there")},
    {Words::Move,
     SAVE_WORDS("Move the program's folder to a place of your own and start it from there")},
    {Words::MoveIntoHome,
     SAVE_WORDS("Move the program's folder to a place of your own (for example into your home "
                "folder, %1) and start it from there")},
    {Words::EarlierFileKept, SAVE_WORDS("%1; the earlier file was kept")},
    {Words::PathTooLong,
     SAVE_WORDS("the path of the folder %1 is too long for the system (%2). Move the program's "
                "folder to a place with a shorter path and start it from there")},
    {Words::FolderRemoved,
     SAVE_WORDS("%1 (the program's folder was removed while the loader was open; start it again "
                "from where it is now)")},
    {Words::InUse,
     SAVE_WORDS("it is in use by another program. Close that program, or wait a moment, and "
                "Save again; the earlier file was kept")},
};

#undef SAVE_WORDS

// Finds the row by its key, not its position, so rows may stand in any order; of two rows with one
// key the first would win. Without a translation, translate() gives back the English text.
QString Say(Words words)
{
    for (const Row &row : Table) {
        if (row.words == words)
            return QCoreApplication::translate("tarvelle::SaveMessage", row.text);
    }
    // Reached only for a key without a row: the text is then empty and has no gap for arg() to
    // fill, so a new enumerator needs its row too.
    return {};
}

// fromStdString reads its input as UTF-8, so DisplayName has to deliver that.
QString Name(const fs::path &path)
{
    return QString::fromStdString(platform::DisplayName(path));
}

// An empty path has no name to show, so words stand in for it.
QString FolderName(const fs::path &folder)
{
    return folder.empty() ? Say(Words::ProgramFolder) : Name(folder);
}

QString SystemWords(const SaveReason &reason)
{
    return QString::fromStdString(platform::ErrorText(reason.error));
}

// Block and character devices share one wording. Any type not listed, such as unknown, falls to
// the general words, so the gap is never left blank.
QString KindWords(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return Say(Words::Directory);
    case fs::file_type::block:
    case fs::file_type::character:
        return Say(Words::Device);
    case fs::file_type::fifo:
        return Say(Words::NamedPipe);
    case fs::file_type::socket:
        return Say(Words::Socket);
    default:
        return Say(Words::OtherThanAFile);
    }
}

QString AdviceWords(const SaveReason &reason)
{
    switch (reason.advice) {
    case SaveAdvice::MakeWritableOrMove:
        return Say(Words::MakeWritableOrMove);
    case SaveAdvice::MoveToWritableDisk:
        return Say(Words::MoveToWritableDisk);
    case SaveAdvice::MoveIntoHome:
        // The only advice with a gap of its own. It is filled here, before the advice becomes an
        // argument of a longer sentence.
        return Say(Words::MoveIntoHome).arg(Name(reason.home));
    case SaveAdvice::Move:
    case SaveAdvice::None:
        break;
    }
    // None ends here as well as Move: the folder sentences end in %2 and need some advice to put
    // there.
    return Say(Words::Move);
}

// Why, as the part after "Could not save ...: ".
QString Why(const SaveReason &reason)
{
    switch (reason.cause) {
    case SaveCause::CrewWeightOutOfRange:
        return Say(Words::CrewWeightOutOfRange);
    case SaveCause::CargoWeightOutOfRange:
        return Say(Words::CargoWeightOutOfRange);
    case SaveCause::NotAFile:
        // Through a link, the path is named too, as what is in the way is then not the file the
        // message opens with.
        if (reason.throughLink)
            return Say(Words::NotAFileThroughLink).arg(Name(reason.path), KindWords(reason.type));
        return Say(Words::NotAFile).arg(KindWords(reason.type));
    case SaveCause::LinkLeadsNowhere:
        return Say(Words::LinkLeadsNowhere).arg(Name(reason.path));
    case SaveCause::TooManyLinks:
        return Say(Words::TooManyLinks).arg(reason.linkLimit);
    case SaveCause::LinkOfAnotherUser:
        // Only the wording for a link further up the path has a %1; the other is returned without
        // arg(), which would warn of a missing gap.
        if (reason.throughLink)
            return Say(Words::LinkOfAnotherUserOnTheWay).arg(Name(reason.path));
        return Say(Words::LinkOfAnotherUser);
    case SaveCause::EarlierFileReadOnly:
        return Say(Words::EarlierFileReadOnly);
    case SaveCause::FileOfAnotherUser:
        return Say(Words::FileOfAnotherUser);
    case SaveCause::FolderNotWritable:
        // Both values go in with one call. With chained calls, a folder named "a%2b" would have
        // the advice put into its name as well, since the second arg() searches the text the first
        // one inserted.
        return Say(Words::FolderNotWritable).arg(FolderName(reason.folder), AdviceWords(reason));
    case SaveCause::ReadOnlyDisk: {
        const QString words
            = Say(Words::FolderOnReadOnlyDisk).arg(FolderName(reason.folder), AdviceWords(reason));
        // The finished sentence becomes the %1 of the longer one. With MoveToWritableDisk it ends
        // "...and start it from there; the earlier file was kept", and CouldNotSave adds the full
        // stop, which is why the pieces carry none at their end.
        return reason.earlierFileKept ? Say(Words::EarlierFileKept).arg(words) : words;
    }
    case SaveCause::PathTooLong:
        return Say(Words::PathTooLong).arg(FolderName(reason.folder), SystemWords(reason));
    case SaveCause::FolderRemoved:
        return Say(Words::FolderRemoved).arg(SystemWords(reason));
    case SaveCause::InUse:
        return Say(Words::InUse);
    // These have no wording of their own here, so the system's error text is the whole reason.
    // SaveMessage answers NotRecorded before it calls Why.
    case SaveCause::SystemError:
    case SaveCause::NotRecorded:
        break;
    }
    return SystemWords(reason);
}

} // namespace

QString SaveMessage(const SaveReason &reason)
{
    // programFolder names the file the message is about, while reason.folder, used in Why, is the
    // folder a cause concerns. With an empty programFolder the name starts "the program's folder",
    // then the separator and LoadFileName.
    const QString file = FolderName(reason.programFolder) + QChar(fs::path::preferred_separator)
        + QString::fromUtf8(LoadFileName);
    // Tested first because the new loading is in place in this case, and "Could not save" would
    // tell the user otherwise.
    if (reason.cause == SaveCause::NotRecorded)
        return Say(Words::NotRecorded).arg(file, SystemWords(reason));
    return Say(Words::CouldNotSave).arg(file, Why(reason));
}

QString SaveMessage(const SaveResult &result)
{
    // The reason is read only when there is one. NotRecorded is a reason too, so text coming back
    // does not by itself mean that the file was not replaced.
    return result.reason ? SaveMessage(*result.reason) : QString();
}

} // namespace tarvelle
