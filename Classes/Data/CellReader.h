#pragma once

#include <sstream>
#include <string>

// Reads numbers from CSV cells the way every loader does: skip leading
// blanks, take the longest numeric prefix, 0 when there is none. One stream
// serves every cell of a loader, its error state cleared after each read.
class CellReader {
public:
    int toInt(const std::string& cell);
    float toFloat(const std::string& cell);

private:
    template <typename T> T read(const std::string& cell);

    std::istringstream m_Stream;
};
