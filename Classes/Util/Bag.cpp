/*
 * Keeps values of several types under string keys in one shared store, so one part of the program
 * can leave something for another. The pack calls wrap a value in a BagStruct tagged with its kind
 * and pass it to store. The check calls read through find and leave the entry; the unpack calls
 * read and then remove it. A missing key or another kind is logged and yields false, zero, an
 * empty string or null.
 */
#include "Util/Bag.h"

#include "engine/base/Log.h"

// The argument's type picks the constructor and so the tag, which later tells which value member
// may be read.
BagStruct::BagStruct(bool value) : kind(KindBool), boolValue(value) {}
BagStruct::BagStruct(int value) : kind(KindInt), intValue(value) {}
// The entry owns this heap copy, and release frees it.
BagStruct::BagStruct(const std::string& value) : kind(KindStr), strValue(new std::string(value)) {}
BagStruct::BagStruct(unsigned int value) : kind(KindUInt), uintValue(value) {}
BagStruct::BagStruct(unsigned long long value) : kind(KindULLong), ullongValue(value) {}
BagStruct::BagStruct(Buff* value) : kind(KindBuff), buffValue(value) {}

// The tag is copied first because take switches on this entry's own kind, not on the source's.
BagStruct::BagStruct(BagStruct&& other) noexcept : kind(other.kind), ullongValue(0)
{
    take(other);
}

BagStruct& BagStruct::operator=(BagStruct&& other) noexcept
{
    if (this != &other) {
        // Must run while kind still describes the old value. With the new tag already set, an old
        // string would leak when a number replaces it.
        release();
        kind = other.kind;
        take(other);
    }
    return *this;
}

void BagStruct::take(BagStruct& other)
{
    switch (kind) {
    case KindBool:
        boolValue = other.boolValue;
        break;
    case KindInt:
        intValue = other.intValue;
        break;
    case KindStr:
        strValue = other.strValue;
        // Ownership of the string moves here. The source keeps its tag, but its destructor then
        // deletes null, which does nothing.
        other.strValue = nullptr;
        break;
    case KindUInt:
        uintValue = other.uintValue;
        break;
    case KindULLong:
        ullongValue = other.ullongValue;
        break;
    case KindBuff:
        buffValue = other.buffValue;
        break;
    default:
        break;
    }
}

BagStruct::~BagStruct()
{
    release();
}

void BagStruct::release()
{
    // Strings are the one kind the entry owns; a Buff is never deleted here.
    if (kind == KindStr) {
        delete strValue;
        strValue = nullptr;
    }
}

Bag* Bag::m_Instance = nullptr;

Bag* Bag::getInstance()
{
    if (m_Instance == nullptr) {
        m_Instance = new Bag();
    }
    return m_Instance;
}

// The next getInstance starts again with an empty bag. Pointers to the old one are no longer
// valid.
void Bag::destroyInstance()
{
    delete m_Instance;
    m_Instance = nullptr;
}

Bag::Bag() = default;
Bag::~Bag() = default;

// The last value wins, even with a different kind: after 3 is packed as an int and then a string
// under the same key, checkInt logs the mismatch and returns 0.
void Bag::store(const std::string& key, BagStruct&& entry)
{
    auto it = m_Stuff.find(key);
    if (it != m_Stuff.end()) {
        engine::log("overwrite bag: %s", key.c_str());
        it->second = std::move(entry);
        return;
    }
    m_Stuff.emplace(key, std::move(entry));
}

void Bag::pack(const std::string& key, bool value)
{
    store(key, BagStruct(value));
}

void Bag::pack(const std::string& key, int value)
{
    store(key, BagStruct(value));
}

void Bag::pack(const std::string& key, const std::string& value)
{
    store(key, BagStruct(value));
}

// Without this overload a string literal would be packed as a bool, because C++ prefers the
// built-in pointer-to-bool conversion to building a std::string. Null is stored as an empty
// string.
void Bag::pack(const std::string& key, const char* value)
{
    store(key, BagStruct(std::string(value != nullptr ? value : "")));
}

void Bag::packUInt(const std::string& key, unsigned int value)
{
    store(key, BagStruct(value));
}

void Bag::packULLong(const std::string& key, unsigned long long value)
{
    store(key, BagStruct(value));
}

// Only the pointer is kept, so the Buff has to outlive its stay in the bag.
void Bag::pack(const std::string& key, Buff* value)
{
    store(key, BagStruct(value));
}

// Kinds must match exactly: an int 5 looked up as unsigned gives null. The result points into the
// map and is valid only until that entry is removed.
const BagStruct* Bag::find(const std::string& key, int32_t kind) const
{
    auto it = m_Stuff.find(key);
    if (it == m_Stuff.end()) {
        engine::log("empty stuff: %s", key.c_str());
        return nullptr;
    }
    if (it->second.kind != kind) {
        engine::log("error type: %d, stuff: %s", it->second.kind, key.c_str());
        return nullptr;
    }
    return &it->second;
}

// A stored false and a missing key look the same to the caller.
bool Bag::checkBool(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindBool);
    return entry != nullptr && entry->boolValue;
}

int Bag::checkInt(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindInt);
    return entry != nullptr ? entry->intValue : 0;
}

std::string Bag::checkStr(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindStr);
    return entry != nullptr ? *entry->strValue : std::string();
}

unsigned int Bag::checkUInt(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindUInt);
    return entry != nullptr ? entry->uintValue : 0u;
}

unsigned long long Bag::checkULLong(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindULLong);
    return entry != nullptr ? entry->ullongValue : 0ull;
}

Buff* Bag::checkBuff(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindBuff);
    return entry != nullptr ? entry->buffValue : nullptr;
}

// An entry of another kind is left in place, as in the other unpack calls; only a successful read
// removes it.
bool Bag::unpackBool(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindBool);
    if (entry == nullptr) {
        return false;
    }
    // Copied out first, because erase destroys the entry that the pointer refers to.
    const bool value = entry->boolValue;
    m_Stuff.erase(key);
    return value;
}

int Bag::unpackInt(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindInt);
    if (entry == nullptr) {
        return 0;
    }
    const int value = entry->intValue;
    m_Stuff.erase(key);
    return value;
}

std::string Bag::unpackStr(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindStr);
    if (entry == nullptr) {
        return {};
    }
    // A full copy is needed, since erasing the entry deletes the string it owns.
    std::string value = *entry->strValue;
    m_Stuff.erase(key);
    return value;
}

unsigned int Bag::unpackUInt(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindUInt);
    if (entry == nullptr) {
        return 0u;
    }
    const unsigned int value = entry->uintValue;
    m_Stuff.erase(key);
    return value;
}

unsigned long long Bag::unpackULLong(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindULLong);
    if (entry == nullptr) {
        return 0ull;
    }
    const unsigned long long value = entry->ullongValue;
    m_Stuff.erase(key);
    return value;
}

Buff* Bag::unpackBuff(const std::string& key)
{
    const BagStruct* entry = find(key, BagStruct::KindBuff);
    if (entry == nullptr) {
        return nullptr;
    }
    Buff* value = entry->buffValue;
    // Drops the bag's pointer only; the Buff itself lives on with the caller.
    m_Stuff.erase(key);
    return value;
}

// Frees the stored strings, while Buffs still in the bag are forgotten and not deleted.
void Bag::clear()
{
    m_Stuff.clear();
}

void Bag::clear(const std::string& key)
{
    // erase returns how many entries it removed, so 0 means the key was not there.
    if (m_Stuff.erase(key) == 0) {
        engine::log("clear empty stuff: %s", key.c_str());
    }
}
