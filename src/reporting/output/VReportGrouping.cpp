/*
 * Folds report rows into group subtotals and a grand total, and drives the writer line by line.
 * Consolidate merges neighbouring rows whose key columns agree, while AddRow watches the group
 * texts, closes the groups that end and writes heads, details and tails. Both rest on Accumulate,
 * which copies into an empty row and otherwise merges cell by cell according to the cell's kind.
 * Many kinds carry the keys behind their amounts up into the totals, so that an amount repeated on
 * several rows can count once at a higher level too. Rows must arrive in group order, and the last
 * one must be flagged, since that flag closes the open groups.
 */
#include "reporting/output/VReportGrouping.h"

#include "base/VTsException.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportWriter.h"

#include <numeric>
#include <utility>

using Vantrel::String;

namespace {

// Before the first row no group value can equal it.
constexpr const char16_t* kNoGroup = u"impossible value here";

// Names for what FindTextOrPrefix returns. KeyCovered means that the target already holds a key
// standing for the source's; the merges below let it fall into their default branch, where it adds
// nothing.
enum KeyMatch { KeyNew = 0, KeySame = 1, KeyCovered = 2, KeyCovers = 3 };

int FindEqual(const VReportTextList& keys, const String& key) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return static_cast<int>(i);
    return -1;
}

// Key and amount lists run in parallel but are separate vectors, so a list shorter than its keys
// throws here instead of being read past its end.
double At(const VReportNumberList& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return list[static_cast<size_t>(index)];
}

double& AtRef(VReportNumberList& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return list[static_cast<size_t>(index)];
}

double Sum(const VReportNumberList& list) {
    return std::accumulate(list.begin(), list.end(), 0.0);
}

// Per key of S: append the keys T lacks with their amounts, adding each to the total.
void AddDistinct(VReportTextList& keys, VReportNumberList& amounts, const VReportTextList& sKeys,
                 const VReportNumberList& sAmounts, double& total) {
    for (size_t i = 0; i < sKeys.size(); ++i) {
        // The search covers keys appended by this same loop, so a key repeated within the source
        // also counts once.
        if (FindEqual(keys, sKeys[i]) >= 0)
            continue;
        // Read before either list grows: if the amount is missing, the throw leaves keys and
        // amounts the same length.
        const double amount = At(sAmounts, static_cast<int>(i));
        keys.push_back(sKeys[i]);
        amounts.push_back(amount);
        total += amount;
    }
}

// Per key of S: the larger amount of an equal key replaces T's, or a new key is appended;
// the total moves with the change.
void AddLarger(VReportTextList& keys, VReportNumberList& amounts, const VReportTextList& sKeys,
               const VReportNumberList& sAmounts, double& total) {
    for (size_t i = 0; i < sKeys.size(); ++i) {
        const double amount = At(sAmounts, static_cast<int>(i));
        const int at = FindEqual(keys, sKeys[i]);
        if (at < 0) {
            keys.push_back(sKeys[i]);
            amounts.push_back(amount);
            total += amount;
        } else if (amount > At(amounts, at)) {
            // The total moves by the difference, so it must be adjusted while the old amount is
            // still stored. With 40 in the target and 70 in the source, the total rises by 30.
            total += amount - At(amounts, at);
            AtRef(amounts, at) = amount;
        }
    }
}

// Per key of S matched by prefix: a shorter source key replaces a longer target key (and its
// amount); a new key is appended. same: a larger amount replaces T's when largerOnSame, adds to
// it when addOnSame, else nothing.
void AddByPrefix(VReportTextList& keys, VReportNumberList& amounts, const VReportTextList& sKeys,
                 const VReportNumberList& sAmounts, double& total, bool largerOnSame,
                 bool addOnSame) {
    for (size_t i = 0; i < sKeys.size(); ++i) {
        const double amount = At(sAmounts, static_cast<int>(i));
        int at = 0;
        switch (FindTextOrPrefix(keys, sKeys[i], at)) {
        case KeyNew:
            keys.push_back(sKeys[i]);
            amounts.push_back(amount);
            total += amount;
            break;
        case KeySame:
            // addOnSame is tested first and would win if both flags were set; with neither set, a
            // repeated key leaves the target as it is.
            if (addOnSame) {
                AtRef(amounts, at) += amount;
                total += amount;
            } else if (largerOnSame && amount > At(amounts, at)) {
                total += amount - At(amounts, at);
                AtRef(amounts, at) = amount;
            }
            break;
        case KeyCovers:
            keys[static_cast<size_t>(at)] = sKeys[i];
            // The old amount leaves the total as the new one enters, so this comes before the
            // overwrite. If a longer key held 30 and the shorter source key brings 100, the total
            // rises by 70.
            total += amount - At(amounts, at);
            AtRef(amounts, at) = amount;
            break;
        default:
            break;
        }
    }
}

// GetCellText of both rows compared, without copies of the texts of text cells.
bool SameCellText(const VReportCellRow& a, const VReportCellRow& b, int column) {
    // Cells of these two kinds are compared through GetCellText, even when just one side is such a
    // cell; their text member is not consulted.
    const auto isNumber = [](const VReportCell& cell) { return cell.kind == 2 || cell.kind == 24; };
    const VReportCell& x = a.GetCell(column);
    const VReportCell& y = b.GetCell(column);
    if (!isNumber(x) && !isNumber(y))
        return x.text == y.text;
    return a.GetCellText(column) == b.GetCellText(column);
}

// Copies just the members that the kind's merge and output use. Other members of the target keep
// what they held, so the target is expected to be a cleared row. A kind not listed passes on its
// kind alone.
void CopyCell(VReportCell& t, const VReportCell& s) {
    t.kind = s.kind;
    switch (s.kind) {
    case 2:
    case 3:
        t.number = s.number;
        break;
    case 4:
        t.labels = s.labels;
        break;
    case 5:
        t.labels = s.labels;
        t.list2 = s.list2;
        break;
    case 6:
        t.number = s.number;
        t.number2 = s.number2;
        t.number3 = s.number3;
        break;
    case 7:
        t.labels = s.labels;
        t.amounts = s.amounts;
        break;
    case 8:
        t.labels = s.labels;
        t.amounts = s.amounts;
        t.list2 = s.list2;
        t.entries = s.entries;
        break;
    case 11:
    case 15:
    case 17:
    case 20:
    case 21:
    case 22:
    case 23:
        t.flag = s.flag;
        t.number = s.number;
        t.number2 = s.number2;
        t.number3 = s.number3;
        t.labels = s.labels;
        t.amounts = s.amounts;
        t.list2 = s.list2;
        t.list4 = s.list4;
        break;
    case 13:
        t.number = s.number;
        t.labels = s.labels;
        t.entries = s.entries;
        break;
    case 24:
        t.number = s.number;
        t.labels = s.labels;
        t.amounts = s.amounts;
        break;
    case 9:
    case 10:
    case 12:
    case 14:
    case 16:
    case 18:
    case 19:
    case 25:
        t.flag = s.flag;
        t.number = s.number;
        t.number2 = s.number2;
        t.number3 = s.number3;
        t.labels = s.labels;
        t.amounts = s.amounts;
        break;
    default:
        break;
    }
}

// For kind 8: list2 holds the keys, entries the amount list of each key, and labels with amounts
// the totals over all entries. Each change to an entry must be mirrored in those totals, or the
// two drift apart.
void MergeCurrencyEntries(VReportCell& t, const VReportCell& s) {
    for (size_t i = 0; i < s.list2.size(); ++i) {
        if (i >= s.entries.size())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        const VReportAmountList& list = s.entries[i];
        int at = 0;
        switch (FindTextOrPrefix(t.list2, s.list2[i], at)) {
        case KeyNew:
            t.list2.push_back(s.list2[i]);
            t.entries.push_back(list);
            AddAmounts(t.labels, t.amounts, list.texts, list.amounts);
            break;
        case KeySame:
            AddAmounts(t.entries.at(static_cast<size_t>(at)).texts,
                       t.entries.at(static_cast<size_t>(at)).amounts, list.texts, list.amounts);
            AddAmounts(t.labels, t.amounts, list.texts, list.amounts);
            break;
        case KeyCovers: {
            VReportAmountList& old = t.entries.at(static_cast<size_t>(at));
            // The replaced entry is taken out of the totals while its amounts are still at hand;
            // the assignment to old below overwrites them.
            SubtractAmounts(t.labels, t.amounts, old.texts, old.amounts);
            AddAmounts(t.labels, t.amounts, list.texts, list.amounts);
            t.list2[static_cast<size_t>(at)] = s.list2[i];
            old = list;
            break;
        }
        default:
            break;
        }
    }
}

// For kind 13: each label has its own list of keyed amounts, and number is the running total over
// the lists.
void MergeEntryLists(VReportCell& t, const VReportCell& s) {
    for (size_t i = 0; i < s.labels.size(); ++i) {
        if (i >= s.entries.size())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        const VReportAmountList& list = s.entries[i];
        int at = 0;
        switch (FindTextOrPrefix(t.labels, s.labels[i], at)) {
        case KeyNew:
            t.labels.push_back(s.labels[i]);
            t.entries.push_back(list);
            t.number += Sum(list.amounts);
            break;
        case KeySame: {
            VReportAmountList& own = t.entries.at(static_cast<size_t>(at));
            // AddNewAmounts returns what it added to the entry, so number grows by that and not by
            // the whole source list.
            t.number += AddNewAmounts(own.texts, own.amounts, list.texts, list.amounts);
            break;
        }
        case KeyCovers: {
            VReportAmountList& own = t.entries.at(static_cast<size_t>(at));
            t.number -= Sum(own.amounts);
            own = VReportAmountList();
            t.number += AddNewAmounts(own.texts, own.amounts, list.texts, list.amounts);
            break;
        }
        default:
            break;
        }
    }
}

// Kinds 15: per key by prefix with a second amount per key.
void MergeEstimates(VReportCell& t, const VReportCell& s) {
    for (size_t i = 0; i < s.labels.size(); ++i) {
        const double a = At(s.amounts, static_cast<int>(i));
        const double b = At(s.list4, static_cast<int>(i));
        int at = 0;
        switch (FindTextOrPrefix(t.labels, s.labels[i], at)) {
        case KeySame:
            // An equal key adds its first amount only. The second amount is already in number3
            // from the key's first appearance, and adding it again would count it twice.
            AtRef(t.amounts, at) += a;
            t.number2 += a;
            break;
        case KeyCovers:
            t.labels[static_cast<size_t>(at)] = s.labels[i];
            // Both totals are moved by the difference before the stored amounts they are compared
            // with are overwritten.
            t.number2 += a - At(t.amounts, at);
            t.number3 += b - At(t.list4, at);
            AtRef(t.amounts, at) = a;
            AtRef(t.list4, at) = b;
            break;
        case KeyNew:
            t.labels.push_back(s.labels[i]);
            t.amounts.push_back(a);
            t.list4.push_back(b);
            t.number2 += a;
            t.number3 += b;
            break;
        default:
            // Nothing changed for this key, so the ratio need not be worked out again.
            continue;
        }
        t.number = ReportRatio(t.number2, t.number3, 100);
    }
}

// Estimate against running actual: kinds 11, 20, 21 (equal keys) and 17, 22, 23 (by prefix).
void MergeAgainstEstimate(VReportCell& t, const VReportCell& s, bool prefix) {
    if (prefix) {
        AddByPrefix(t.labels, t.amounts, s.labels, s.amounts, t.number2, false, false);
        AddByPrefix(t.list2, t.list4, s.list2, s.list4, t.number3, true, false);
    } else {
        // The first pair of lists counts a key once, the second keeps the largest amount per key.
        // For kind 11, a key with 100 on two rows against 40 and then 70 gives number2 = 100,
        // number3 = 70 and number = 30.
        AddDistinct(t.labels, t.amounts, s.labels, s.amounts, t.number2);
        AddLarger(t.list2, t.list4, s.list2, s.list4, t.number3);
    }
    // The shown figure is derived anew from the merged sums; adding up the figures of the rows
    // would count repeated keys again.
    switch (t.kind) {
    case 11:
    case 17:
        t.number = t.number2 - t.number3;
        break;
    case 20:
    case 22:
        t.number = ReportRatio(t.number3, t.number2, 100);
        break;
    default:
        t.number = ReportRemainder(t.number3, t.number2);
        break;
    }
}

// The target's kind picks the rule, so the target must have been filled by CopyCell first, and the
// source cell is taken to be of the same kind.
void MergeCell(VReportCell& t, const VReportCell& s) {
    switch (t.kind) {
    case 2:
    case 3:
        t.number += s.number;
        break;
    case 4:
        // Unlike kind 5 below, repeated labels are kept.
        t.labels.insert(t.labels.end(), s.labels.begin(), s.labels.end());
        break;
    case 5:
        for (size_t i = 0; i < s.labels.size(); ++i) {
            if (FindEqual(t.labels, s.labels[i]) >= 0)
                continue;
            t.labels.push_back(s.labels[i]);
            if (i >= s.list2.size())
                throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
            t.list2.push_back(s.list2[i]);
        }
        break;
    case 6:
        // The parts are summed and the ratio recomputed, as ratios cannot be added: 1 of 2 and 3
        // of 4 merge to 4 of 6.
        t.number2 += s.number2;
        t.number3 += s.number3;
        t.number = ReportRatio(t.number2, t.number3, 1);
        break;
    case 7:
        AddAmounts(t.labels, t.amounts, s.labels, s.amounts);
        break;
    case 8:
        MergeCurrencyEntries(t, s);
        break;
    case 9:
        // The labels let a key count once across groups: if key A with 50 occurs in two groups,
        // each group total shows 50, and so does the grand total.
        AddDistinct(t.labels, t.amounts, s.labels, s.amounts, t.number);
        break;
    case 10:
        AddLarger(t.labels, t.amounts, s.labels, s.amounts, t.number);
        break;
    case 11:
    case 20:
    case 21:
        MergeAgainstEstimate(t, s, false);
        break;
    case 12:
        AddByPrefix(t.labels, t.amounts, s.labels, s.amounts, t.number, false, false);
        break;
    case 13:
        MergeEntryLists(t, s);
        break;
    case 14:
        AddByPrefix(t.labels, t.amounts, s.labels, s.amounts, t.number, false, true);
        break;
    case 15:
        MergeEstimates(t, s);
        break;
    case 16:
        AddByPrefix(t.labels, t.amounts, s.labels, s.amounts, t.number, true, false);
        break;
    case 17:
    case 22:
    case 23:
        MergeAgainstEstimate(t, s, true);
        break;
    case 18:
    case 19:
    case 25:
        // number3 takes each key once while number2 adds up on every merge. Two rows of one key
        // with 50 and a number2 of 10 each give 20 against 50, not against 100.
        AddDistinct(t.labels, t.amounts, s.labels, s.amounts, t.number3);
        t.number2 += s.number2;
        t.number = ReportRatio(t.number2, t.number3, t.kind == 18 ? 1 : 100);
        // One source with a zero flag is enough to clear the flag of the total, and no later merge
        // sets it again.
        if (t.kind == 25 && s.flag == 0)
            t.flag = 0;
        break;
    case 24:
        // Without labels there is nothing to recognise a repeat by, so the number is simply added.
        if (s.labels.empty())
            t.number += s.number;
        else
            AddDistinct(t.labels, t.amounts, s.labels, s.amounts, t.number);
        break;
    default:
        break;
    }
}

} // namespace

// m_grandTotal is sized from m_columns, and members are initialised in the order of their
// declaration, so m_columns must stay declared before it.
VReportGrouping::VReportGrouping(VReportWriter& writer)
    : m_writer(writer), m_levels(writer.GetDefinition().GetGroupFieldCount()),
      m_columns(writer.GetDefinition().GetFieldCount()), m_grandTotal(m_columns) {
    // Checked before the loop below writes to the per-level slots.
    if (m_levels > kMaxLevels)
        throw VTsHardException(555, u"The report has more group levels than a report can hold.");
    for (int i = 0; i < m_levels; ++i) {
        m_currentText[i] = String(kNoGroup);
        m_previousText[i] = String(kNoGroup);
        m_levelTotals[i] = std::make_unique<VReportCellRow>(m_columns);
    }
}

void VReportGrouping::Begin() {
    m_writer.Begin();
}

int VReportGrouping::GetLineCount() const {
    return m_writer.GetLineCount();
}

// Returns 1 when a key column differs from the current row: spare then holds the finished row and
// current the new one. Returns 0 when the incoming row was merged or became the first current row.
// Only neighbours are compared, so equal keys must arrive together. After the last row the caller
// still finds an unfinished row in current.
int VReportGrouping::Consolidate(std::unique_ptr<VReportCellRow>& current,
                                 std::unique_ptr<VReportCellRow>& incoming,
                                 std::unique_ptr<VReportCellRow>& spare) {
    const VReportDefinition& definition = m_writer.GetDefinition();
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        if (!definition.GetField(i).key)
            continue;
        if (SameCellText(*incoming, *current, i))
            continue;
        // The very first row: there is nothing finished to hand out, so it just becomes the
        // current one.
        if (current->IsEmpty()) {
            std::swap(current, incoming);
            incoming->Clear();
            return 0;
        }
        // The three rows rotate without copying. The former spare ends up in incoming and is
        // cleared for refilling, so the caller must be done with a finished row before the next
        // change of key.
        std::swap(spare, current);    // spare: the finished row
        std::swap(current, incoming); // current: the new row
        incoming->Clear();
        return 1;
    }
    Accumulate(*current, *incoming);
    incoming->Clear();
    return 0;
}

VReportCellRow& VReportGrouping::ParentOf(int level) {
    return level == 0 ? m_grandTotal : *m_levelTotals[level - 1];
}

// Takes one row in group order. The order inside matters: find the changed levels, close the old
// groups, add the row to its total, then write its lines.
void VReportGrouping::AddRow(VReportCellRow& row, int last) {
    if (m_levels == 0) {
        m_writer.WriteLine(row, DetailLine, 0, String());
        Accumulate(m_grandTotal, row);
        if (last)
            m_writer.WriteLine(m_grandTotal, GrandTotal, 0, String());
        return;
    }
    bool changed = false;
    for (int i = 0; i < m_levels; ++i) {
        const String text = m_writer.FormatCell(row, i);
        // Once an outer level changes, the deeper ones count as changed even if their text is the
        // same: going from North/Open to South/Open starts a new Open group as well.
        if (!changed && text == m_currentText[i]) {
            m_changed[i] = 0;
            continue;
        }
        changed = true;
        m_changed[i] = 1;
        // Kept for the tail line, which is written after the current text has already moved on to
        // the new group.
        m_previousText[i] = m_currentText[i];
        m_currentText[i] = text;
        m_deepestChanged = i;
    }
    // On the first row all levels differ from the initial marker, yet no group is open that could
    // be closed.
    if (m_firstLine) {
        m_firstLine = 0;
    } else if (changed) {
        // Deepest level first: each total must reach its parent before the parent's own tail is
        // written. Clearing it afterwards starts the next group from an empty row.
        for (int n = m_levels - 1; n >= 0; --n) {
            if (!m_changed[n])
                continue;
            Accumulate(ParentOf(n), *m_levelTotals[n]);
            m_writer.WriteLine(*m_levelTotals[n], GroupTail, n, m_previousText[n]);
            m_levelTotals[n]->Clear();
        }
    }
    // A change carries down to the innermost level, so this index is the innermost one and the row
    // enters that total alone. Outer totals receive it when the inner group closes; adding it
    // there now would count it twice.
    Accumulate(*m_levelTotals[m_deepestChanged], row);
    // A summary report leaves out heads and details, but the row has already been added, so its
    // tails and grand total are complete.
    if (!m_writer.IsSummaryOnly()) {
        for (int i = 0; i < m_levels; ++i)
            if (m_changed[i])
                m_writer.WriteLine(row, GroupHead, i, String());
        m_writer.WriteLine(row, DetailLine, 0, String());
    }
    if (last) {
        // The last row closes every level, changed or not. The level totals are not cleared here,
        // so no further row may follow.
        for (int e = m_levels - 1; e >= 0; --e) {
            Accumulate(ParentOf(e), *m_levelTotals[e]);
            m_previousText[e] = m_currentText[e];
            m_writer.WriteLine(*m_levelTotals[e], GroupTail, e, m_currentText[e]);
        }
        m_writer.WriteLine(m_grandTotal, GrandTotal, 0, String());
    }
}

// The target needs at least as many columns as the source, whose count sets the loops.
void VReportGrouping::Accumulate(VReportCellRow& target, const VReportCellRow& source) {
    const int columns = source.GetColumnCount();
    // An empty target has no kinds yet for MergeCell to choose by, so the first source is copied
    // whole, with counters and texts.
    if (target.IsEmpty()) {
        for (int i = 0; i < 4; ++i)
            target.texts[i] = source.texts[i];
        target.counters[0] = source.counters[0];
        target.counters[1] = source.counters[1];
        for (int i = 0; i < columns; ++i)
            CopyCell(target.GetCell(i), source.GetCell(i));
        return;
    }
    // Both counters stick: one source with 1 sets the first for good, and one with 0 clears the
    // second.
    if (source.counters[0] == 1)
        target.counters[0] = 1;
    if (source.counters[1] == 0)
        target.counters[1] = 0;
    for (int i = 0; i < columns; ++i)
        MergeCell(target.GetCell(i), source.GetCell(i));
}
