// The table of a timesheet's recorded changes that the "changed by someone else" notice
// carries: one line per change record with its action, field, row, day, the values before and
// after, and the record's comment; as plain text with the columns under a header line, and as
// an HTML table whose texts are all escaped.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <functional>
#include <vector>

class VBLTSModifyDetail;

class VTimesheetChangeTable {
public:
    // label gives the reader's text of a key ("Action", "Task", "CellDuration" ...); date
    // writes a day in the reader's date format.
    using LabelFunction = std::function<Vantrel::String(const char16_t* key)>;
    using DateFunction = std::function<Vantrel::String(const VSQLDatum& date)>;

    VTimesheetChangeTable(LabelFunction label, DateFunction date);

    // Adds the lines of the recorders, in order.
    void Add(const std::vector<VBLTSModifyDetail*>& changes);

    Vantrel::String GetText() const;
    Vantrel::String GetHtml() const;

private:
    enum Column { FIELD, ROW, DATE, INITIAL, NEW, COLUMN_COUNT };
    struct Change {
        Vantrel::String cells[COLUMN_COUNT];
    };
    struct Line {
        int action = 0;
        std::vector<Change> changes;
        Vantrel::String comment;
        // A deleted task row: its field cell is the fixed text "Task" in the HTML form.
        bool deletedTaskRow = false;
    };

    void AddRecord(VBLTSModifyDetail& recorder, int action, unsigned int position);
    Vantrel::String FieldLabel(const VBLTSModifyDetail& recorder, int fieldKind,
                               int fieldIndex) const;

    LabelFunction m_label;
    DateFunction m_date;
    std::vector<Line> m_lines;
};
