// The words of Save's reasons, for the user: one table of sentences, each
// through tr(), so that Save itself (output/loadfile) says only what failed.
#pragma once

#include "output/loadfile.h"

#include <QString>

namespace tarvelle {

// What the user reads about a Save that failed, or that worked but has
// something to tell (the disk's report after the rename).
QString SaveMessage(const SaveReason &reason);

// Empty when the Save worked without a word.
QString SaveMessage(const SaveResult &result);

} // namespace tarvelle
