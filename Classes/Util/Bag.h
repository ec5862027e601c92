#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class Buff;

// One typed value on the Bag. A text is a separate copy owned by the entry
// and released with it; a Buff is only referred to.
class BagStruct {
public:
    enum Kind : int32_t { KindBool = 0, KindInt = 1, KindStr = 2, KindUInt = 3, KindULLong = 4, KindBuff = 5 };

    explicit BagStruct(bool value);
    explicit BagStruct(int value);
    explicit BagStruct(const std::string& value);
    explicit BagStruct(unsigned int value);
    explicit BagStruct(unsigned long long value);
    explicit BagStruct(Buff* value);
    BagStruct(BagStruct&& other) noexcept;
    BagStruct& operator=(BagStruct&& other) noexcept;
    BagStruct(const BagStruct&) = delete;
    BagStruct& operator=(const BagStruct&) = delete;
    ~BagStruct();

    int32_t kind;
    union {
        bool boolValue;
        int intValue;
        std::string* strValue;
        unsigned int uintValue;
        unsigned long long ullongValue;
        Buff* buffValue;
    };

private:
    void take(BagStruct& other);
    void release();
};

// The in-memory hand-over board: a screen leaves a typed value under a key
// for a later screen to pick up. Nothing is persisted. unpack* take the
// entry, check* peek at it; a missing key or another kind gives the default.
// NOTE: main thread only, like every game object: callbacks from other
// threads post their work through the scheduler's main-thread queue.
// Lives from its first use to the end of the process.
class Bag {
public:
    static Bag* getInstance();
    static void destroyInstance();
    virtual ~Bag();

    void pack(const std::string& key, bool value);
    void pack(const std::string& key, int value);
    void pack(const std::string& key, const std::string& value);
    // Without these a literal text would pick the bool overload.
    void pack(const std::string& key, const char* value);
    void packUInt(const std::string& key, unsigned int value);
    void packULLong(const std::string& key, unsigned long long value);
    void pack(const std::string& key, Buff* value);

    bool unpackBool(const std::string& key);
    int unpackInt(const std::string& key);
    std::string unpackStr(const std::string& key);
    unsigned int unpackUInt(const std::string& key);
    unsigned long long unpackULLong(const std::string& key);
    Buff* unpackBuff(const std::string& key);

    bool checkBool(const std::string& key);
    int checkInt(const std::string& key);
    std::string checkStr(const std::string& key);
    unsigned int checkUInt(const std::string& key);
    unsigned long long checkULLong(const std::string& key);
    Buff* checkBuff(const std::string& key);

    void clear();
    void clear(const std::string& key);

private:
    Bag();
    void store(const std::string& key, BagStruct&& entry);
    // The entry of that kind, or null (with its log line).
    const BagStruct* find(const std::string& key, int32_t kind) const;

    static Bag* m_Instance;
    std::unordered_map<std::string, BagStruct> m_Stuff;
};
