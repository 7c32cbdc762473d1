#pragma once

#include <string>

// Opens `path` for reading only when it is a regular file (a link to one included). The open
// does not block: a FIFO, a device or a socket at the path is refused at once instead of
// waiting for a writer. Returns the descriptor (blocking again, close-on-exec), or -1 with a
// short reason in `why` ("is a FIFO", "No such file or directory").
int KOVOpenRegularFile(const std::string& path, std::string& why);
