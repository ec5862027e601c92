/*
 * A std::vector of pointers to reference-counted objects in which each slot owns one reference.
 * Adding retains and removing releases, while moving, swapping and sorting only shift pointers
 * about. An object held twice is retained twice. Elements must not be null, since they are
 * dereferenced without a check.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// A list that retains every element it holds and releases it when removed.
template <typename T> class Vector {
public:
    using iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    Vector(const Vector& other) : m_Items(other.m_Items) { retainAll(); }
    Vector(Vector&& other) noexcept : m_Items(std::move(other.m_Items)) { other.m_Items.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // The copy retains the new elements first and then carries the old ones away to be
            // released at the end of this block. Objects in both lists thus never drop to zero in
            // between.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            // Releases the old elements first; the swap then takes over the other list's
            // references without touching the counts.
            clear();
            m_Items.swap(other.m_Items);
        }
        return *this;
    }

    void pushBack(T object)
    {
        object->retain();
        m_Items.push_back(object);
    }
    void insert(size_t index, T object)
    {
        object->retain();
        m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(index), object);
    }
    void popBack()
    {
        if (!m_Items.empty()) {
            T last = m_Items.back();
            // Taken out before the release, since a release can run a destructor that looks at
            // this list again.
            m_Items.pop_back();
            last->release();
        }
    }
    void erase(size_t index)
    {
        // The index must be below size(); nothing checks it.
        T object = m_Items[index];
        m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T object)
    {
        auto it = std::find(m_Items.begin(), m_Items.end(), object);
        if (it == m_Items.end()) {
            return false;
        }
        m_Items.erase(it);
        object->release();
        return true;
    }
    void clear()
    {
        // The list is already empty when the first release runs, so destructors that reach back
        // see no half-released elements. The storage goes with the local vector, so reserved room
        // is lost and must be reserved again.
        std::vector<T> items;
        items.swap(m_Items);
        for (T object : items) {
            object->release();
        }
    }
    void reserve(size_t n) { m_Items.reserve(n); }
    void swap(Vector& other) noexcept { m_Items.swap(other.m_Items); }

    T at(size_t index) const { return m_Items.at(index); }
    T operator[](size_t index) const { return m_Items[index]; }
    T front() const { return m_Items.front(); }
    T back() const { return m_Items.back(); }
    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    bool contains(T object) const { return std::find(m_Items.begin(), m_Items.end(), object) != m_Items.end(); }
    iterator begin() const { return m_Items.begin(); }
    iterator end() const { return m_Items.end(); }

    // Reorders without touching reference counts. Stable: equal items keep
    // their order on every standard library.
    template <typename Compare> void sort(Compare compare)
    {
        std::stable_sort(m_Items.begin(), m_Items.end(), compare);
    }
    // Changes made through this bypass the counts: reordering is fine, but adding or dropping a
    // pointer must be matched by a retain or release.
    std::vector<T>& raw() { return m_Items; }
    const std::vector<T>& raw() const { return m_Items; }

private:
    void retainAll()
    {
        for (T object : m_Items) {
            object->retain();
        }
    }

    std::vector<T> m_Items;
};

} // namespace engine
