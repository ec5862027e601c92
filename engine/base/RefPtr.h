/*
 * Ties one reference on an object to the lifetime of a pointer variable. Copying adds a reference,
 * while moving passes the existing one on and leaves the source null.
 */
#pragma once

#include <utility>

namespace engine {

// Owning pointer to a Ref: retains on acquire, releases on drop.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    // Adds its own reference and does not adopt the creator's: a new object goes from 1 to 2, and
    // the creator's still has to be released.
    RefPtr(T* object) : m_Ptr(object) { retainPtr(); }
    RefPtr(const RefPtr& other) : m_Ptr(other.m_Ptr) { retainPtr(); }
    RefPtr(RefPtr&& other) noexcept : m_Ptr(std::exchange(other.m_Ptr, nullptr)) {}
    ~RefPtr() { releasePtr(); }

    RefPtr& operator=(T* object)
    {
        if (object != m_Ptr) {
            T* old = m_Ptr;
            m_Ptr = object;
            // The new object is retained before the old one is released, since destroying the old
            // one may drop the last other reference to the new.
            retainPtr();
            if (old) {
                old->release();
            }
        }
        return *this;
    }
    // Self-assignment is safe: assigning the pointer it holds does nothing.
    RefPtr& operator=(const RefPtr& other) { return *this = other.m_Ptr; } // NOLINT(bugprone-unhandled-self-assignment)
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            releasePtr();
            m_Ptr = std::exchange(other.m_Ptr, nullptr);
        }
        return *this;
    }

    T* get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }
    bool operator==(const RefPtr& other) const { return m_Ptr == other.m_Ptr; }
    bool operator==(const T* other) const { return m_Ptr == other; }
    void reset() { *this = nullptr; }

private:
    void retainPtr()
    {
        if (m_Ptr) {
            m_Ptr->retain();
        }
    }
    void releasePtr()
    {
        if (m_Ptr) {
            // Cleared before the release, so a destructor that reaches this pointer finds null.
            std::exchange(m_Ptr, nullptr)->release();
        }
    }

    T* m_Ptr = nullptr;
};

} // namespace engine
