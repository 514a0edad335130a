/*
 * Collects recorded timesheet changes as finished strings and writes them out as a plain-text or
 * an HTML table. Add walks the actions of each recorder, AddRecord turns an action into one Line
 * with its field changes, and FieldLabel picks the name of the changed field. GetText and GetHtml
 * only read the stored lines, so Add comes first and may be called again to append more. Values
 * and dates are formatted while adding, but escaping waits until GetHtml, so the same stored
 * strings serve both outputs.
 */
#include "notify/VTimesheetChangeTable.h"

#include "base/TextEncoding.h"
#include "business/approval/VBLApproverPermissions.h"
#include "business/timesheet/VBLTSModifyDetail.h"

using Vantrel::String;

namespace {

// The header's label keys, in column order.
constexpr const char16_t* kHeaderKeys[] = {u"Action",        u"FieldAffected", u"RowAffected",
                                           u"DateAffected",  u"InitialValue",  u"NewValue",
                                           u"ChangeComments"};

// The blanks that stand for an empty cell of the plain text, as wide as the English label of
// its column, so that the cells after it stay roughly under their labels.
constexpr const char16_t* kEmptyCells[] = {
    u"               ", // Field Affected
    u"             ",   // Row Affected
    u"              ",  // Date Affected
    u"              ",  // Initial Value
    u"          ",      // New Value
};

String Html(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Html);
}

// Yields a label key, not text for the reader; both outputs pass it through m_label. An action
// other than ADDED or REMOVED counts as a modification.
const char16_t* ActionKey(int action) {
    switch (action) {
    case VBLModifyAction::ADDED:
        return u"Add";
    case VBLModifyAction::REMOVED:
        return u"Del";
    default:
        return u"Modify";
    }
}

} // namespace

// The label function runs while lines are added, for field names, and again while the table is
// written, for headers and actions. Whatever it captures must therefore stay alive until the last
// GetText or GetHtml.
VTimesheetChangeTable::VTimesheetChangeTable(LabelFunction label, DateFunction date)
    : m_label(std::move(label)), m_date(std::move(date)) {}

// The pointers are dereferenced unchecked, so the list must hold no null. A recorder without
// actions adds nothing.
void VTimesheetChangeTable::Add(const std::vector<VBLTSModifyDetail*>& changes) {
    for (VBLTSModifyDetail* recorder : changes)
        for (unsigned int i = 0; i < recorder->GetCount(); ++i)
            AddRecord(*recorder, recorder->GetObject(i).GetAction(), i);
}

// The recorder's kind decides which cells can be filled: a SHEET record has neither row nor date,
// a ROW record has a row, and a CELL record has both. Cells left alone stay empty strings, which
// the plain text replaces with blanks.
void VTimesheetChangeTable::AddRecord(VBLTSModifyDetail& recorder, int action,
                                      unsigned int position) {
    const int kind = recorder.GetKind();
    const bool taskRow = recorder.GetRowType() == VBLTimesheetRowType::TASK;
    Line line;
    line.action = action;
    line.comment = recorder.GetComment();
    const String rowText = kind == VBLTSModifyDetail::SHEET ? String() : recorder.GetRowText();
    const String date = kind == VBLTSModifyDetail::CELL ? m_date(recorder.GetCellDate()) : String();

    // A removed SHEET record does not end here but goes through the field loop below, like an
    // addition or a modification.
    if (action == VBLModifyAction::REMOVED && kind != VBLTSModifyDetail::SHEET) {
        // A deleted row or cell: one line naming it, without values.
        Change change;
        if (kind == VBLTSModifyDetail::ROW)
            change.cells[FIELD] = m_label(taskRow ? u"Task" : u"TimeOff");
        else
            change.cells[FIELD] = m_label(taskRow ? u"TaskCell" : u"TimeOffCell");
        change.cells[ROW] = rowText;
        change.cells[DATE] = date;
        line.deletedTaskRow = kind == VBLTSModifyDetail::ROW && taskRow;
        line.changes.push_back(change);
        m_lines.push_back(line);
        return;
    }

    VBLTSModifyAction& group = recorder.GetObject(position);
    for (unsigned int i = 0; i < group.GetCount(); ++i) {
        const VBLTSModifyField& field = group.GetObject(i);
        const int fieldKind = field.GetFieldKind();
        Change change;
        change.cells[FIELD] = FieldLabel(recorder, fieldKind, field.GetFieldIndex());
        // A change of the row's task, time-off type or client names the row by its values.
        const bool rowItself = kind == VBLTSModifyDetail::ROW && (fieldKind == 1 || fieldKind == 2);
        // For example, field kind 1 on a task row gives the field "Task", an empty row cell, and
        // the old and new task as values. Kind 3, the billable status, keeps the row text, since
        // its values do not tell which row is meant.
        if (!rowItself)
            change.cells[ROW] = rowText;
        change.cells[DATE] = date;
        auto value = [&](const VBLTimesheetFieldValue& v) {
            // A client filter is not shown in the notice.
            return v.GetKind() == VBLTimesheetFieldValue::CLIENT_FILTER
                       ? String()
                       : FormatChangeValue(recorder, v, field.GetFieldIndex());
        };
        change.cells[INITIAL] = value(field.GetPreviousValue());
        change.cells[NEW] = value(field.GetNewValue());
        line.changes.push_back(change);
    }
    // An action without field changes leaves no line, so its comment is not shown either.
    if (!line.changes.empty())
        m_lines.push_back(line);
}

// A field kind has a meaning only together with the recorder's kind: 1 is the task or time-off
// type of a row but the comment of a cell, and a user-defined field is 0 on a row but 2 on a cell.
// User-defined names come from the recorder and the others from m_label. An unknown kind gives an
// empty label.
String VTimesheetChangeTable::FieldLabel(const VBLTSModifyDetail& recorder, int fieldKind,
                                         int fieldIndex) const {
    switch (recorder.GetKind()) {
    case VBLTSModifyDetail::SHEET:
        return recorder.GetUserDefinedFieldName(fieldIndex);
    case VBLTSModifyDetail::ROW:
        if (fieldKind == 0)
            return recorder.GetUserDefinedFieldName(fieldIndex);
        // Time-off rows name only kind 1 of the built-in fields; the kinds for client, billable
        // status and project role have labels on task rows alone.
        if (recorder.GetRowType() == VBLTimesheetRowType::TIME_OFF)
            return fieldKind == 1 ? m_label(u"TimeOff") : String();
        switch (fieldKind) {
        case 1:
            return m_label(u"Task");
        case 2:
            return m_label(u"Client");
        case 3:
            return m_label(u"BillableStatus");
        case 4:
            return m_label(u"ProjectRole");
        default:
            return String();
        }
    default:
        switch (fieldKind) {
        case 0:
            return m_label(u"CellDuration");
        case 1:
            return m_label(u"CellComment");
        case 2:
            return recorder.GetUserDefinedFieldName(fieldIndex);
        case 3:
            return m_label(u"CellStartTime");
        case 4:
            return m_label(u"CellEndTime");
        default:
            return String();
        }
    }
}

String VTimesheetChangeTable::GetText() const {
    String out;
    // The seven keys stand for the action, the five cells of a Change and the comment. A new
    // Column value therefore needs a key here and a filler in kEmptyCells, both at the matching
    // position.
    for (size_t i = 0; i < std::size(kHeaderKeys); ++i) {
        if (i > 0)
            out += u" | ";
        out += m_label(kHeaderKeys[i]);
    }
    out += u"\n";
    for (const Line& line : m_lines) {
        for (const Change& change : line.changes) {
            out += u" " + m_label(ActionKey(line.action)) +
                   (line.action == VBLModifyAction::ADDED ? u"    | " : u" | ");
            // The column number also indexes kEmptyCells, so both must keep the same order. An
            // empty cell adds its bar without a blank in front, because the filler already ends in
            // one.
            for (int c = 0; c < COLUMN_COUNT; ++c)
                out += change.cells[c].IsEmpty() ? String(kEmptyCells[c]) + u"| "
                                                 : change.cells[c] + u" | ";
        }
        out += line.comment + u"\n";
    }
    return out;
}

String VTimesheetChangeTable::GetHtml() const {
    String out = u"<style type=\"text/css\">\n"
                 u"table {border-collapse: collapse; border-spacing: 0em;}\n"
                 u"td, th {border: solid 1px black; font-size: 10pt;}\n"
                 u"</style>\n<table><tr><th>";
    for (size_t i = 0; i < std::size(kHeaderKeys); ++i) {
        if (i > 0)
            out += u"</th><th>";
        out += Html(m_label(kHeaderKeys[i]));
    }
    out += u"</th></tr>\n";
    // Escapes as it wraps, so callers pass raw text; escaping beforehand would show the entities
    // to the reader.
    auto cell = [](const String& text) { return u"<td>" + Html(text) + u"</td>\n"; };
    for (const Line& line : m_lines) {
        for (const Change& change : line.changes) {
            out += u"<tr>" + cell(m_label(ActionKey(line.action)));
            for (int c = 0; c < COLUMN_COUNT; ++c)
                out += c == FIELD && line.deletedTaskRow ? String(u"<td>Task</td>\n")
                                                         : cell(change.cells[c]);
        }
        out += cell(line.comment) + u"</tr>\n";
    }
    out += u"</table>\n";
    return out;
}
