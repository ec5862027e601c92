#pragma once

class BuffInfo;

// Told by a buff slot that it was tapped, after the slot has bought or sold
// its buff. Implemented by the buff board, which owns the slots and outlives them.
class SelectBuffDelegate {
public:
    virtual ~SelectBuffDelegate() = default;
    virtual void selectBuff(BuffInfo* info) = 0;
};
