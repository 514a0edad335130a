// Effective-dated histories of business objects.
//
// VBLHistoricalObjectSet holds elements whose date ranges (VBLHistoricalObject::GetDateRange)
// do not overlap, ends included; VBLHistoricalObjectEffectiveDateSet holds elements with
// distinct effective dates (T::GetEffectiveDate), each in effect until the next one starts.
// Both own counted copies of what is added (VBLNew), refuse an overlapping or repeated
// element with 608 and leave the set unchanged, read positions in date order (a position
// not below the count is Vantrel::Exception ERROR_OUTOFRANGE), and answer a lookup by date
// that finds nothing with 616. Dates are compared as calendar dates; a null date raises the
// datum's null error.
//
// Elements are kept in a tree by their first date, so adding and the overlap test take
// logarithmic time; the positional order is rebuilt from the tree only when it is read after
// a change, and lookups by date halve it.
#pragma once

#include "base/Exception.h"
#include "business/base/VBLAllocation.h"
#include "business/base/VBLDateRange.h"
#include "data/sql_date.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

class ISQLDatabase;

// The base of the elements of a VBLHistoricalObjectSet.
class VBLHistoricalObject {
public:
    virtual ~VBLHistoricalObject();
    // A copy of the element's range of validity.
    virtual VBLDateRange GetDateRange() const = 0;
};

// 616 "<className>::<method> - Out of range.", and 608 for the two refusals of an addition.
[[noreturn]] void ThrowHistoryOutOfRange(const char16_t* method);
[[noreturn]] void ThrowHistoryOverlap();
[[noreturn]] void ThrowHistoryDuplicateDate();

namespace VBLHistoryDetail {

struct DateLess {
    bool operator()(const sql_date& a, const sql_date& b) const { return a.Compare(b) < 0; }
};

// Owned elements by a first date, with their positions in date order.
template <class T>
class DatedElements {
public:
    using Map = std::map<sql_date, T*, DateLess>;

    DatedElements() = default;
    DatedElements(const DatedElements& other) { CopyFrom(other); }
    DatedElements& operator=(const DatedElements& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~DatedElements() { Clear(); }

    void Insert(const sql_date& first, const T& element) {
        T* copy = VBLNew<T>(element);
        try {
            m_map.emplace(first, copy);
        } catch (...) {
            VBLDelete(copy);
            throw;
        }
        m_stale = true;
    }
    void Erase(typename Map::iterator at) {
        VBLDelete(at->second);
        m_map.erase(at);
        m_stale = true;
    }
    void Clear() {
        for (auto& entry : m_map)
            VBLDelete(entry.second);
        m_map.clear();
        m_stale = true;
    }
    // The elements in date order, with their first dates.
    const std::vector<std::pair<sql_date, T*>>& Order() const {
        if (m_stale) {
            m_order.assign(m_map.begin(), m_map.end());
            m_stale = false;
        }
        return m_order;
    }
    const T& At(unsigned int position) const {
        if (position >= m_map.size())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        return *Order()[position].second;
    }
    // The position of the first element whose first date is after the date (the count when
    // none is).
    unsigned int UpperBound(const sql_date& date) const {
        const auto& order = Order();
        auto after = std::upper_bound(order.begin(), order.end(), date,
                                      [](const sql_date& d, const std::pair<sql_date, T*>& e) {
                                          return d.Compare(e.first) < 0;
                                      });
        return static_cast<unsigned int>(after - order.begin());
    }
    Map& GetMap() { return m_map; }
    const Map& GetMap() const { return m_map; }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_map.size()); }

private:
    void CopyFrom(const DatedElements& other) {
        try {
            for (const auto& entry : other.m_map)
                Insert(entry.first, *entry.second);
        } catch (...) {
            Clear();
            throw;
        }
    }

    Map m_map;
    mutable std::vector<std::pair<sql_date, T*>> m_order;
    mutable bool m_stale = false;
};

} // namespace VBLHistoryDetail

template <class T>
class VBLHistoricalObjectSet {
public:
    explicit VBLHistoricalObjectSet(ISQLDatabase* database = nullptr) : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }

    // Adds a copy; 608 "VBLHistoricalObjectSet::AddHistoricalObject - Historical object
    // overlaps with existing historical data." when its range overlaps a held one.
    void AddHistoricalObject(const T& element) {
        const VBLDateRange range = element.GetDateRange();
        if (Overlaps(range))
            ThrowHistoryOverlap();
        m_elements.Insert(range.GetStartDate().ValueDate(), element);
    }
    // Some held range shares a day with the range.
    bool Overlaps(const VBLDateRange& range) const {
        // Only the last element starting on or before the range's end can reach into it.
        const auto& map = m_elements.GetMap();
        auto after = map.upper_bound(range.GetEndDate().ValueDate());
        if (after == map.begin())
            return false;
        return std::prev(after)->second->GetDateRange().Overlaps(range);
    }

    // A copy of the element at the position in date order, or the held element itself.
    T GetAt(unsigned int position) const { return m_elements.At(position); }
    const T& ElementAt(unsigned int position) const { return m_elements.At(position); }
    unsigned int GetCount() const { return m_elements.GetCount(); }

    // The position of the element whose range holds the date; 616
    // "VBLHistoricalObjectSet::GetHistoricalObject - Out of range." when none does.
    unsigned int GetHistoricalObject(const VSQLDatum& date) const {
        const int found = Find(date);
        if (found < 0)
            ThrowHistoryOutOfRange(u"GetHistoricalObject");
        return static_cast<unsigned int>(found);
    }
    void GetHistoricalObject(T& out, const VSQLDatum& date) const {
        out = m_elements.At(GetHistoricalObject(date));
    }
    bool IsDefinedAt(const VSQLDatum& date) const { return Find(date) >= 0; }

    // The position of the first element starting after the date; 616
    // "VBLHistoricalObjectSet::GetFollowingIndex - Out of range." when none does.
    unsigned int GetFollowingIndex(const VSQLDatum& date) const {
        if (GetCount() == 0)
            ThrowHistoryOutOfRange(u"GetFollowingIndex");
        const unsigned int after = m_elements.UpperBound(date.ValueDate());
        if (after == GetCount())
            ThrowHistoryOutOfRange(u"GetFollowingIndex");
        return after;
    }
    bool HasFollowing(const VSQLDatum& date) const {
        const auto& map = m_elements.GetMap();
        return !map.empty() && map.upper_bound(date.ValueDate()) != map.end();
    }
    // Removes every element starting after the date.
    void RemoveFollowing(const VSQLDatum& date) {
        auto& map = m_elements.GetMap();
        if (map.empty())
            return;
        for (auto at = map.upper_bound(date.ValueDate()); at != map.end();)
            m_elements.Erase(at++);
    }

    // Moves the range's start to the day after the element holding it (616 when none does);
    // false, with the range unchanged, when that day is after the range's end.
    bool StartAfterCovering(VBLDateRange& range) const {
        const T& covering = m_elements.At(GetHistoricalObject(range.GetStartDate()));
        const VSQLDatum candidate = covering.GetDateRange().GetEndDate().NextDay();
        if (CompareDates(candidate, range.GetEndDate()) > 0)
            return false;
        range.AssignStartDate(candidate);
        return true;
    }
    // Ends the element holding the date (616 when none does) on the day before it; an element
    // starting on the date is removed. T must offer SetDateRange.
    void EndBefore(const VSQLDatum& date) {
        const unsigned int position = GetHistoricalObject(date);
        T copy = m_elements.At(position);
        RemoveAt(position);
        VBLDateRange range = copy.GetDateRange();
        const VSQLDatum dayBefore = date.PreviousDay();
        if (CompareDates(dayBefore, range.GetStartDate()) >= 0) {
            range.AssignEndDate(dayBefore);
            copy.SetDateRange(range);
            AddHistoricalObject(copy);
        }
    }

    void RemoveAt(unsigned int position) {
        if (position >= GetCount())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        m_elements.Erase(m_elements.GetMap().find(m_elements.Order()[position].first));
    }
    void RemoveAll() { m_elements.Clear(); }

private:
    // The position of the element holding the date, or -1 (also for an empty set).
    int Find(const VSQLDatum& date) const {
        if (GetCount() == 0)
            return -1;
        const unsigned int after = m_elements.UpperBound(date.ValueDate());
        if (after == 0 || !m_elements.At(after - 1).GetDateRange().ContainsDate(date))
            return -1;
        return static_cast<int>(after - 1);
    }

    ISQLDatabase* m_database;
    VBLHistoryDetail::DatedElements<T> m_elements;
};

// T offers GetEffectiveDate(), a date datum.
template <class T>
class VBLHistoricalObjectEffectiveDateSet {
public:
    explicit VBLHistoricalObjectEffectiveDateSet(ISQLDatabase* database = nullptr)
        : m_database(database) {}
    ISQLDatabase* GetDatabase() const { return m_database; }

    // Adds a copy; 608 "VBLHistoricalObjectEffectiveDateSet::AddHistoricalObject - Historical
    // object already exists for this date." when its effective date is held.
    void AddHistoricalObject(const T& element) {
        const sql_date date = VSQLDatum(element.GetEffectiveDate()).ValueDate();
        if (m_elements.GetMap().count(date))
            ThrowHistoryDuplicateDate();
        m_elements.Insert(date, element);
    }
    bool ContainsEffectiveDate(const VSQLDatum& date) const {
        const auto& map = m_elements.GetMap();
        return !map.empty() && map.count(date.ValueDate()) > 0;
    }
    // The position of the element in effect on the date: the latest effective on or before
    // it; 616 "VBLHistoricalObjectSet::GetHistoricalObject - Out of range." for an empty set
    // or a date before the first effective date.
    unsigned int GetHistoricalObject(const VSQLDatum& date) const {
        if (GetCount() == 0)
            ThrowHistoryOutOfRange(u"GetHistoricalObject");
        const unsigned int after = m_elements.UpperBound(date.ValueDate());
        if (after == 0)
            ThrowHistoryOutOfRange(u"GetHistoricalObject");
        return after - 1;
    }
    void GetHistoricalObject(T& out, const VSQLDatum& date) const {
        out = m_elements.At(GetHistoricalObject(date));
    }
    bool IsDefinedAt(const VSQLDatum& date) const {
        const auto& map = m_elements.GetMap();
        return !map.empty() && !(date.ValueDate() < map.begin()->first);
    }
    // Removes the element effective exactly on the date; nothing otherwise.
    void RemoveHistoricalObject(const VSQLDatum& date) {
        auto& map = m_elements.GetMap();
        if (map.empty())
            return;
        auto found = map.find(date.ValueDate());
        if (found != map.end())
            m_elements.Erase(found);
    }

    T GetAt(unsigned int position) const { return m_elements.At(position); }
    const T& ElementAt(unsigned int position) const { return m_elements.At(position); }
    unsigned int GetCount() const { return m_elements.GetCount(); }
    void RemoveAll() { m_elements.Clear(); }

private:
    ISQLDatabase* m_database;
    VBLHistoryDetail::DatedElements<T> m_elements;
};
