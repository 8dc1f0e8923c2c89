#pragma once

#include "app/Options.h"

namespace tileback {

// `tileback --export FILE.csv|FILE.json`: writes the round history of the
// data directory to FILE (whole or not at all), in the form its name ends
// with, says how many rounds it holds in one line and returns 0; 2 (one line
// saying why) when it cannot.
int ExportHistory(const Options& options);

// `tileback --import FILE`: merges the rounds of an exported history (CSV
// or JSON, or a history file itself) into the data directory's, leaving out
// rounds already there (the same time, settings and score); says in one line
// how many it added and returns 0. A file it cannot take (unreadable, too
// large, wrong CSV columns, a bad row, a row from the future) is refused
// with one line and 2, and nothing changes.
int ImportHistory(const Options& options);

} // namespace tileback
