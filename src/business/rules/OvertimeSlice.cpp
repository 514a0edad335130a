/*
 * Keeps one day's paid time slices, settles those that overlap and turns them into overtime
 * entries. Slices come in through Add or InsertAt in any order; both overlap passes and Value sort
 * them first, so an index or reference taken earlier may mean another slice afterwards.
 * AddToResult sums the lengths as they stand, so overlaps have to be settled before it, or the
 * shared hours count twice.
 */
#include "business/rules/OvertimeSlice.h"

#include "base/Exception.h"
#include "business/rules/IOvertimeResult.h"

#include <algorithm>
#include <map>

namespace {

void CheckIndex(unsigned int index, unsigned int limit) {
    if (index >= limit)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
}

} // namespace

unsigned int OvertimeSliceList::Add(const OvertimeSlice& slice) {
    m_slices.push_back(slice);
    return GetCount() - 1;
}

void OvertimeSliceList::InsertAt(unsigned int index, const OvertimeSlice& slice) {
    // The limit is count + 1 so that an index equal to the count appends.
    CheckIndex(index, GetCount() + 1);
    m_slices.insert(m_slices.begin() + index, slice);
}

void OvertimeSliceList::Assign(const OvertimeSliceList& other) {
    if (&other != this)
        m_slices = other.m_slices;
}

OvertimeSlice& OvertimeSliceList::Get(unsigned int index) {
    CheckIndex(index, GetCount());
    return m_slices[index];
}

const OvertimeSlice& OvertimeSliceList::Get(unsigned int index) const {
    CheckIndex(index, GetCount());
    return m_slices[index];
}

void OvertimeSliceList::RemoveAt(unsigned int index) {
    CheckIndex(index, GetCount());
    m_slices.erase(m_slices.begin() + index);
}

void OvertimeSliceList::Sort() {
    // Stable, because ResolveOverlaps lets the later of two slices with equal Start and Rate win.
    std::stable_sort(
        m_slices.begin(), m_slices.end(),
        [](const OvertimeSlice& a, const OvertimeSlice& b) { return a.Start < b.Start; });
}

void OvertimeSliceList::CutOverlaps() {
    Sort();
    // The same pair is tested again after a cut: it no longer overlaps.
    for (size_t i = 0; i + 1 < m_slices.size();) {
        if (m_slices[i].Overlaps(m_slices[i + 1]))
            m_slices[i].End = m_slices[i + 1].Start;
        else
            ++i;
    }
}

void OvertimeSliceList::ResolveOverlaps() {
    Sort();
    if (m_slices.size() < 2)
        return;
    // i stays put after a pair is settled, so the changed pair is tested again. With 0-10 at rate
    // 1 and 4-6 at rate 2, prev becomes 0-4 and a tail 6-10 at rate 1 follows cur.
    for (size_t i = 1; i < m_slices.size();) {
        OvertimeSlice& prev = m_slices[i - 1];
        OvertimeSlice& cur = m_slices[i];
        if (!prev.Overlaps(cur)) {
            ++i;
        } else if (prev.Contains(cur)) {
            if (cur.Rate < prev.Rate) {
                m_slices.erase(m_slices.begin() + i);
            } else if (cur.Contains(prev)) {
                m_slices.erase(m_slices.begin() + (i - 1));
            } else {
                // cur pays more inside prev: prev is split around it.
                const OvertimeSlice tail{cur.End, prev.End, prev.Rate};
                // The insert can move the storage and leave prev and cur dangling, so the values
                // still needed are copied first and prev is reached by index afterwards.
                const double curStart = cur.Start;
                if (cur.End < prev.End)
                    m_slices.insert(m_slices.begin() + i + 1, tail);
                m_slices[i - 1].End = curStart;
            }
        } else if (cur.Rate < prev.Rate) {
            cur.Start = prev.End;
        } else {
            prev.End = cur.Start;
        }
    }
}

double OvertimeSliceList::Value(double hours) {
    Sort();
    double value = 0;
    for (size_t i = 0; i < m_slices.size(); ++i) {
        // End is not read here: slices starting at 8 (rate 1.5) and 12 (rate 2) give 4 * 1.5 + 2 *
        // 2 = 10 for 14 hours.
        const double next = i + 1 < m_slices.size() ? m_slices[i + 1].Start : hours;
        value += (next - m_slices[i].Start) * m_slices[i].Rate;
    }
    return value;
}

void OvertimeSliceList::AddToResult(IOvertimeResult& result, int dayIndex) const {
    // Rates are matched as exact doubles, and the map's key order makes the entries ascend by
    // rate.
    std::map<double, double> hoursByRate;
    for (const OvertimeSlice& slice : m_slices)
        hoursByRate[slice.Rate] += slice.End - slice.Start;
    for (const auto& [rate, hours] : hoursByRate)
        AddOvertime(result, hours, rate, 0, dayIndex);
}

void AddOvertime(IOvertimeResult& result, double hours, double rate, int kind, int dayIndex) {
    if (hours != 0 && rate != 0)
        result.AddEntry(hours, rate, kind, dayIndex);
}
