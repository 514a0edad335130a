// A select read a page at a time from one open cursor (ISQLDatabase::CreateManualFetch). It
// holds its database's lock while the select is open, so the thread's pooled connection stays
// with it; the caller deletes it, which closes it.
#pragma once

class RowSet;

class ISQLManualFetch {
public:
    virtual ~ISQLManualFetch() = default;
    // Replaces the row set's rows by the next rows of the select: skips rows, then reads at
    // most count; returns the rows now in the row set. 0 once the select is closed.
    virtual int FetchNext(RowSet& rows, int skip, int count) = 0;
    // Ends the select and releases the lock; a new select may follow.
    virtual void Close() = 0;
};
