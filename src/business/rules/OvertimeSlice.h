// Time slices: the hours of one day between Start and End (counted in that day's hours of
// work, or for a weekly threshold in running hours of the week) paid at Rate; and the list of
// one day's slices, with the operations that settle overlapping slices and turn them into
// overtime entries.
#pragma once

#include <vector>

class IOvertimeResult;

struct OvertimeSlice {
    double Start = 0;
    double End = 0;
    double Rate = 0;

    bool Overlaps(const OvertimeSlice& other) const {
        return Start < other.End && End > other.Start;
    }
    bool Contains(const OvertimeSlice& other) const {
        return Start <= other.Start && End >= other.End;
    }
};

class OvertimeSliceList {
public:
    // Appends a copy; returns its index.
    unsigned int Add(const OvertimeSlice& slice);
    // index 0 to count; ERROR_OUTOFRANGE beyond.
    void InsertAt(unsigned int index, const OvertimeSlice& slice);
    // Copies of the other list's slices in their order (nothing for the list itself).
    void Assign(const OvertimeSliceList& other);
    // ERROR_OUTOFRANGE past the end.
    OvertimeSlice& Get(unsigned int index);
    const OvertimeSlice& Get(unsigned int index) const;
    void RemoveAt(unsigned int index);
    unsigned int GetCount() const { return static_cast<unsigned int>(m_slices.size()); }

    // By Start ascending; slices of equal Start keep their order.
    void Sort();
    // Sorts, then shortens each slice that overlaps the next to end where the next starts:
    // the later start wins whatever its rate.
    void CutOverlaps();
    // Sorts, then settles each overlapping pair in order of Start: the higher rate keeps the
    // overlap; between equal rates the slice that sorts later keeps it.
    void ResolveOverlaps();
    // What the slices pay for h hours of work (each slice runs to the next one's start, the
    // last to h); for lists whose every Start is below h.
    double Value(double hours);
    // One entry per rate, in ascending rate order, of the slices' summed lengths (kind 0);
    // none for a rate whose slices add up to no hours.
    void AddToResult(IOvertimeResult& result, int dayIndex) const;

private:
    std::vector<OvertimeSlice> m_slices;
};

// Adds the entry unless it pays nothing: an overtime entry of 0 hours or at rate 0 (a
// switched-off group of settings, slices cut to nothing) would only become a payroll
// adjustment that changes nothing.
void AddOvertime(IOvertimeResult& result, double hours, double rate, int kind, int dayIndex);
