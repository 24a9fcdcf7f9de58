// The words of every reason a Save can give, as the user reads them: one row
// a reason, each the whole sentence. The core's tests check the reasons as
// data; this table alone checks their words.
#include "output/loadfile.h"
#include "output/platform.h"
#include "savemessages.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

using namespace tarvelle;
namespace fs = std::filesystem;

namespace {

// Checks the user's sentences row by row: make fills a fresh SaveReason, Expected turns the row's
// words into the finished text, and SaveMessage must give exactly that text. With builds the part
// that the rows share, and each row then sets the extra fields its sentence depends on. The same
// reason is also passed inside a SaveResult, which must read no differently. The rows need no file
// system and no failing Save, since every reason is made by hand.
struct MessageCase
{
    const char *name;
    std::function<void(SaveReason &)> make; // on a reason of a Save in /srv/loader
    // "{file}" stands for the program's new_loads.txt, "{system}" for the
    // system's words for the reason's code.
    std::string words;
};

// Returns a whole new reason, so a row that assigns it to r overwrites everything r held. Rows
// therefore call With first and set type, path, folder or advice afterwards; a field set before
// the call would be lost.
SaveReason With(SaveStep step, SaveCause cause, int code = 0)
{
    SaveReason reason;
    reason.step = step;
    reason.cause = cause;
    reason.error = platform::Error {code};
    // Derived from the error rather than passed in, so a row cannot pair a code with a kind that
    // platform::KindOf would not give it. Rows without a system code go through here with code 0.
    reason.kind = platform::KindOf(reason.error);
    reason.programFolder = "/srv/loader";
    return reason;
}

// Takes words by value because it edits them in place. Separators are changed before the marks are
// filled in, so the folder name and the system's text go in untouched; the other order would also
// rewrite any slash inside those. With a backslash as separator, a row's /home/pat becomes
// \home\pat.
std::string Expected(std::string words, const SaveReason &reason)
{
    // The names as the system writes them: with its own separators.
    if (fs::path::preferred_separator != '/')
        std::replace(words.begin(), words.end(), '/', char(fs::path::preferred_separator));
    // Replaces the first occurrence and does nothing when the mark is absent. That is enough
    // because no row uses a mark twice, and several rows have no {system}. The text goes in
    // literally, so a percent sign in a name has no special meaning here.
    const auto put = [&](const std::string &mark, const std::string &text) {
        if (const std::size_t at = words.find(mark); at != std::string::npos)
            words.replace(at, mark.size(), text);
    };
    // An empty programFolder has no name to show, so these words take its place in the sentence.
    const std::string folder = reason.programFolder.empty()
        ? std::string("the program's folder")
        : platform::DisplayName(reason.programFolder);
    // For /srv/loader with a slash as separator this gives /srv/loader/new_loads.txt. The cast is
    // needed where the path's character type is wchar_t.
    put("{file}", folder + char(fs::path::preferred_separator) + "new_loads.txt");
    // The system's wording differs between platforms, so it is looked up from the reason's own
    // code. A row with {system} thus checks where that text stands in the sentence, not what it
    // says.
    put("{system}", platform::ErrorText(reason.error));
    return words;
}

TEST(SaveMessages, EachReasonInItsWords)
{
    using enum SaveStep;
    using enum SaveCause;
    const MessageCase cases[] = {
        {"crew weight", [](SaveReason &r) { r = With(Compose, CrewWeightOutOfRange); },
         "Could not save {file}: the crew weight is out of range."},
        {"cargo weight", [](SaveReason &r) { r = With(Compose, CargoWeightOutOfRange); },
         "Could not save {file}: the cargo weight is out of range."},
        {"a directory",
         [](SaveReason &r) {
             // This row and the others with NotAFile share one sentence frame; the file type picks
             // the phrase in it, here "a directory".
             r = With(FindTarget, NotAFile);
             r.type = fs::file_type::directory;
         },
         "Could not save {file}: it is a directory, not a file; nothing was replaced."},
        {"a link to a device",
         [](SaveReason &r) {
             r = With(FindTarget, NotAFile);
             r.type = fs::file_type::character;
             // Turns "it is a device" into "it is a link to full, which is a device": path
             // supplies the name of what the link leads to.
             r.throughLink = true;
             r.path = "full";
         },
         "Could not save {file}: it is a link to full, which is a device, not a file; nothing "
         "was replaced."},
        {"a named pipe",
         [](SaveReason &r) {
             r = With(FindTarget, NotAFile);
             r.type = fs::file_type::fifo;
         },
         "Could not save {file}: it is a named pipe, not a file; nothing was replaced."},
        {"a socket",
         [](SaveReason &r) {
             r = With(FindTarget, NotAFile);
             r.type = fs::file_type::socket;
         },
         "Could not save {file}: it is a socket, not a file; nothing was replaced."},
        {"something else",
         [](SaveReason &r) {
             r = With(FindTarget, NotAFile);
             r.type = fs::file_type::unknown;
         },
         "Could not save {file}: it is something other than a file, not a file; nothing was "
         "replaced."},
        {"a link that leads nowhere",
         [](SaveReason &r) {
             r = With(FindTarget, LinkLeadsNowhere);
             r.path = "sim/loads.cfg";
             r.throughLink = true;
         },
         "Could not save {file}: it is a link to sim/loads.cfg, which does not exist; nothing "
         "was written."},
        {"too many links",
         [](SaveReason &r) {
             r = With(FindTarget, TooManyLinks);
             // The limit is printed from the reason: 40 here must read "more than 40 links".
             r.linkLimit = 40;
         },
         "Could not save {file}: it is a chain of more than 40 links; nothing was replaced."},
        {"another user's link",
         [](SaveReason &r) {
             r = With(FindTarget, LinkOfAnotherUser);
             // Without throughLink the link is new_loads.txt itself, so the sentence says "it is a
             // link" and does not repeat the path. The next row sets throughLink, and there the
             // path, relay, has to be named.
             r.path = "new_loads.txt";
         },
         "Could not save {file}: it is a link made by another user, which Save does not follow; "
         "nothing was written. Ask that user to remove it, or move the program's folder to a "
         "place of your own and start it from there."},
        {"another user's link on the way",
         [](SaveReason &r) {
             r = With(FindTarget, LinkOfAnotherUser);
             r.path = "relay";
             r.throughLink = true;
         },
         "Could not save {file}: it leads through relay, a link made by another user, which "
         "Save does not follow; nothing was written. Ask that user to remove it, or move the "
         "program's folder to a place of your own and start it from there."},
        {"the user's own file, read-only",
         [](SaveReason &r) { r = With(CheckEarlierFile, EarlierFileReadOnly, EACCES); },
         "Could not save {file}: it is not writable for you (read-only), so it was left as it "
         "is; make it writable, or remove it, if Save may replace it."},
        {"another user's file",
         [](SaveReason &r) {
             r = With(Replace, FileOfAnotherUser, EPERM);
             r.earlierFileKept = true;
         },
         "Could not save {file}: it belongs to another user, and you may not replace it, so the "
         "earlier file was kept. Ask that user to let you replace it, or move the program's "
         "folder to a place of your own and start it from there."},
        {"folder not writable, in the home folder",
         [](SaveReason &r) {
             r = With(CreateTemporary, FolderNotWritable, EACCES);
             r.folder = "/home/pat/loader";
             // The advice value chooses the closing sentence for the same cause: this one offers
             // to make the folder writable or to move, while the next two rows offer moving alone,
             // with and without a home folder as the example.
             r.advice = SaveAdvice::MakeWritableOrMove;
         },
         "Could not save {file}: the folder /home/pat/loader is not writable for you. Make it "
         "writable for you, or move the program's folder to another place of your own, and "
         "start it from there."},
        {"folder not writable, elsewhere",
         [](SaveReason &r) {
             r = With(CreateTemporary, FolderNotWritable, EACCES);
             r.folder = "/srv/loader";
             r.advice = SaveAdvice::MoveIntoHome;
             // Shown in the brackets of the advice, as "your home folder, /home/pat". The Move row
             // below sets no home and its sentence has no brackets.
             r.home = "/home/pat";
         },
         "Could not save {file}: the folder /srv/loader is not writable for you. Move the "
         "program's folder to a place of your own (for example into your home folder, "
         "/home/pat) and start it from there."},
        {"folder not writable, no home folder to go to",
         [](SaveReason &r) {
             r = With(CreateTemporary, FolderNotWritable, EACCES);
             r.folder = "/srv/loader";
             r.advice = SaveAdvice::Move;
         },
         "Could not save {file}: the folder /srv/loader is not writable for you. Move the "
         "program's folder to a place of your own and start it from there."},
        {"read-only disk, no earlier file, in the home folder",
         [](SaveReason &r) {
             r = With(CreateTemporary, ReadOnlyDisk, EROFS);
             r.folder = "/home/pat/loader";
             r.advice = SaveAdvice::MoveToWritableDisk;
         },
         "Could not save {file}: the folder /home/pat/loader is not writable: it is on a disk "
         "that is read-only. Move the program's folder to a place of your own on a writable "
         "disk and start it from there."},
        {"read-only disk under an earlier file, elsewhere",
         [](SaveReason &r) {
             r = With(CheckEarlierFile, ReadOnlyDisk, EROFS);
             r.folder = "/media/stick/loader";
             r.advice = SaveAdvice::MoveIntoHome;
             r.home = "/home/pat";
             // Adds "; the earlier file was kept" at the end. The read-only disk row before this
             // one has no earlier file, leaves the flag alone and must end without those words.
             r.earlierFileKept = true;
         },
         "Could not save {file}: the folder /media/stick/loader is not writable: it is on a disk "
         "that is read-only. Move the program's folder to a place of your own (for example into "
         "your home folder, /home/pat) and start it from there; the earlier file was kept."},
        {"path too long",
         [](SaveReason &r) {
             r = With(CreateTemporary, PathTooLong, ENAMETOOLONG);
             r.folder = "/srv/loader";
         },
         "Could not save {file}: the path of the folder /srv/loader is too long for the system "
         "({system}). Move the program's folder to a place with a shorter path and start it "
         "from there."},
        {"folder removed", [](SaveReason &r) { r = With(CreateTemporary, FolderRemoved, ENOENT); },
         "Could not save {file}: {system} (the program's folder was removed while the loader "
         "was open; start it again from where it is now)."},
        {"in use", [](SaveReason &r) { r = With(Replace, InUse); },
         "Could not save {file}: it is in use by another program. Close that program, or wait a "
         "moment, and Save again; the earlier file was kept."},
        {"the system's words alone", [](SaveReason &r) { r = With(Write, SystemError, EIO); },
         "Could not save {file}: {system}."},
        {"saved, not recorded", [](SaveReason &r) { r = With(Record, NotRecorded, EIO); },
         "{file} holds the new loading, but the disk reported an error while recording it "
         "({system}): it may be lost if the computer stops now. Save again to make sure."},
        {"a program's folder the system no longer names",
         [](SaveReason &r) {
             r = With(Compose, CargoWeightOutOfRange);
             // Clears the folder that With filled in. The expected words spell out the replacement
             // name themselves instead of using {file}, so the fallback in Expected is not what
             // this row relies on.
             r.programFolder.clear();
         },
         "Could not save the program's folder" + std::string(1, char(fs::path::preferred_separator))
             + "new_loads.txt: the cargo weight is out of range."},
        // A name of the user's that holds a sign of the message's own.
        {"a folder named with %1 and %2",
         [](SaveReason &r) {
             r = With(CreateTemporary, FolderNotWritable, EACCES);
             // If the message were built with chained QString::arg calls, a later call would
             // replace the %1 that came in with the folder name. The name has to come out as
             // /srv/100%1, in the file's path and in the folder's.
             r.programFolder = "/srv/100%1";
             r.folder = "/srv/100%1";
             r.advice = SaveAdvice::Move;
         },
         "Could not save {file}: the folder /srv/100%1 is not writable for you. Move the "
         "program's folder to a place of your own and start it from there."},
#ifndef _WIN32
        // "café" in Latin-1: a name that is no UTF-8 shows a replacement character.
        {"a folder name that is no UTF-8",
         [](SaveReason &r) {
             r = With(FindTarget, NotAFile);
             // The lone byte E9 is not valid UTF-8 and must appear as U+FFFD, the bytes EF BF BD
             // in the expected text. The path is written out there without {file}, so the check
             // does not lean on platform::DisplayName.
             r.programFolder = "/srv/caf\xE9";
             r.type = fs::file_type::directory;
         },
         "Could not save /srv/caf\xEF\xBF\xBD/new_loads.txt: it is a directory, not a file; "
         "nothing was replaced."},
#endif
    };
    for (const MessageCase &c : cases) {
        // Adds the row's name to a failure report. EXPECT_EQ does not stop the test, so one wrong
        // sentence leaves the remaining rows still checked.
        SCOPED_TRACE(c.name);
        SaveReason reason;
        c.make(reason);
        EXPECT_EQ(SaveMessage(reason).toStdString(), Expected(c.words, reason));
        // NotRecorded is the one cause paired with true, since there the file does hold the new
        // loading and yet there is something to tell. For every row, wrapping the reason in a
        // result must not change the words.
        EXPECT_EQ(SaveMessage(SaveResult {reason.cause == NotRecorded, reason}),
                  SaveMessage(reason));
    }
    // A Save that worked and carries no reason has nothing to say, so its message is empty.
    EXPECT_TRUE(SaveMessage(SaveResult {true, std::nullopt}).isEmpty());
}

} // namespace
