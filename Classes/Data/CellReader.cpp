#include "Data/CellReader.h"

template <typename T> T CellReader::read(const std::string& cell)
{
    T value{};
    m_Stream.clear();
    m_Stream.str(cell);
    m_Stream >> value;
    // A cell without a numeric prefix reads as 0; one out of range as the
    // type's limit, as the stream gives it.
    m_Stream.clear();
    return value;
}

int CellReader::toInt(const std::string& cell)
{
    return read<int>(cell);
}

float CellReader::toFloat(const std::string& cell)
{
    return read<float>(cell);
}
