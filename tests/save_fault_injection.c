/* Preloaded into a child that saves once: makes one system call of Save fail,
 * or kills the process at it, as a failing disk or a power cut would.
 *
 *   TARVELLE_FAULT=<step>:<action>
 *   step:   create (the temporary file's open), write, sync (of that file),
 *           close, rename (over new_loads.txt), dirsync (of the folder),
 *           cleanup (the open of a temporary file that Save found in the folder),
 *           check (whether the earlier new_loads.txt may be written)
 *   action: an errno name (EIO, ENOSPC, EACCES, EPERM, EROFS, ENAMETOOLONG):
 *           the call fails with it;
 *           kill: SIGKILL before the call; killafter: SIGKILL once it returned;
 *           stop: SIGSTOP before the call; stopafter: SIGSTOP once it returned
 *           (the first time only), so that the test can act while the Save
 *           stands still and then let it go on with SIGCONT;
 *           half (write only): writes half the bytes, then SIGKILL;
 *           short (write only): each write takes half the bytes it is given;
 *           collide (create only): the first name Save picks is taken by
 *           another file just before Save creates it.
 *
 * Only the calls on the temporary file (a name starting "new_loads.txt."), the
 * check of the earlier file and those on a folder opened for syncing are
 * touched; every other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static int temporaryFile = -1;
static int syncedFolder = -1;

static int faultIs(const char *step, const char **action)
{
    const char *fault = getenv("TARVELLE_FAULT");
    const size_t length = strlen(step);
    if (fault == NULL || strncmp(fault, step, length) != 0 || fault[length] != ':')
        return 0;
    *action = fault + length + 1;
    return 1;
}

static int errorNamed(const char *name)
{
    static const struct
    {
        const char *name;
        int code;
    } errors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EACCES", EACCES},
                  {"EPERM", EPERM}, {"EROFS", EROFS},   {"ENAMETOOLONG", ENAMETOOLONG}};
    for (size_t index = 0; index < sizeof errors / sizeof errors[0]; ++index)
        if (strcmp(errors[index].name, name) == 0)
            return errors[index].code;
    return 0;
}

static void die(void)
{
    kill(getpid(), SIGKILL);
    _exit(99); /* not reached */
}

static void stopOnce(void)
{
    static int stopped = 0;
    if (!stopped) {
        stopped = 1;
        kill(getpid(), SIGSTOP);
    }
}

/* Before the call: 1 when it is to fail (errno set), after killing if asked. */
static int before(const char *step, const char **action)
{
    if (!faultIs(step, action))
        return 0;
    if (strcmp(*action, "kill") == 0)
        die();
    if (strcmp(*action, "stop") == 0)
        stopOnce();
    const int code = errorNamed(*action);
    if (code != 0) {
        errno = code;
        return 1;
    }
    return 0;
}

static void after(const char *action)
{
    if (action != NULL && strcmp(action, "killafter") == 0)
        die();
    if (action != NULL && strcmp(action, "stopafter") == 0)
        stopOnce();
}

static int isTemporary(const char *path)
{
    const char *name = strrchr(path, '/');
    name = name ? name + 1 : path;
    return strncmp(name, "new_loads.txt.", 14) == 0;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int openAny(int directory, const char *path, int flags, mode_t mode, int at)
{
    const char *action = NULL;
    const int creating = (flags & O_CREAT) != 0 && isTemporary(path);
    const int cleaning = (flags & O_CREAT) == 0 && isTemporary(path);
    const int folder = (flags & O_DIRECTORY) != 0;
    static int collided = 0;
    if (creating && faultIs("create", &action) && strcmp(action, "collide") == 0 && !collided) {
        collided = 1;
        static const char other[] = "another Save's file";
        const int taken = at ? REAL(openat)(directory, path, O_WRONLY | O_CREAT | O_EXCL, 0644)
                             : REAL(open)(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (taken >= 0) {
            if (REAL(write)(taken, other, sizeof other - 1) < 0)
                _exit(98);
            REAL(close)(taken);
        }
    }
    action = NULL;
    if ((creating && before("create", &action)) || (cleaning && before("cleanup", &action)))
        return -1;
    const int descriptor
        = at ? REAL(openat)(directory, path, flags, mode) : REAL(open)(path, flags, mode);
    if (descriptor >= 0 && creating)
        temporaryFile = descriptor;
    if (descriptor >= 0 && (creating || cleaning))
        after(action);
    if (descriptor >= 0 && folder)
        syncedFolder = descriptor;
    return descriptor;
}

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(arguments, int) : 0;
    va_end(arguments);
    return openAny(AT_FDCWD, path, flags, mode, 0);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(arguments, int) : 0;
    va_end(arguments);
    return openAny(AT_FDCWD, path, flags, mode, 0);
}

int openat(int directory, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(arguments, int) : 0;
    va_end(arguments);
    return openAny(directory, path, flags, mode, 1);
}

ssize_t write(int descriptor, const void *bytes, size_t count)
{
    const char *action = NULL;
    if (descriptor != temporaryFile || descriptor < 0)
        return REAL(write)(descriptor, bytes, count);
    if (before("write", &action))
        return -1;
    if (action != NULL && strcmp(action, "half") == 0) {
        REAL(write)(descriptor, bytes, count / 2);
        die();
    }
    if (action != NULL && strcmp(action, "short") == 0 && count > 1)
        count /= 2;
    const ssize_t written = REAL(write)(descriptor, bytes, count);
    after(action);
    return written;
}

static int syncAny(int descriptor, int data)
{
    const char *action = NULL;
    const char *step = descriptor == temporaryFile ? "sync"
        : descriptor == syncedFolder               ? "dirsync"
                                                   : NULL;
    if (step != NULL && descriptor >= 0 && before(step, &action))
        return -1;
    const int result = data ? REAL(fdatasync)(descriptor) : REAL(fsync)(descriptor);
    after(action);
    return result;
}

int fsync(int descriptor)
{
    return syncAny(descriptor, 0);
}

int fdatasync(int descriptor)
{
    return syncAny(descriptor, 1);
}

int close(int descriptor)
{
    const char *action = NULL;
    if (descriptor >= 0 && descriptor == syncedFolder)
        syncedFolder = -1;
    if (descriptor < 0 || descriptor != temporaryFile)
        return REAL(close)(descriptor);
    temporaryFile = -1;
    if (before("close", &action)) {
        REAL(close)(descriptor); /* an error from close leaves the descriptor closed */
        return -1;
    }
    const int result = REAL(close)(descriptor);
    after(action);
    return result;
}

int rename(const char *from, const char *to)
{
    const char *action = NULL;
    if (isTemporary(from) && before("rename", &action))
        return -1;
    const int result = REAL(rename)(from, to);
    if (isTemporary(from))
        after(action);
    return result;
}

int renameat(int fromDirectory, const char *from, int toDirectory, const char *to)
{
    const char *action = NULL;
    if (isTemporary(from) && before("rename", &action))
        return -1;
    const int result = REAL(renameat)(fromDirectory, from, toDirectory, to);
    if (isTemporary(from))
        after(action);
    return result;
}

/* A disk remounted read-only answers the check of the earlier file so. */
int faccessat(int directory, const char *path, int mode, int flags)
{
    const char *name = strrchr(path, '/');
    const int earlier = strcmp(name ? name + 1 : path, "new_loads.txt") == 0 && (mode & W_OK);
    const char *action = NULL;
    if (earlier && before("check", &action))
        return -1;
    const int result = REAL(faccessat)(directory, path, mode, flags);
    if (earlier)
        after(action);
    return result;
}
