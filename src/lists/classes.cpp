#include "lists/classes.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "lists/class_commands.h"
#include "lists/sorted.h"

#include "platform/regexp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <string_view>
#include <system_error>

namespace lists {

namespace {

// One pattern object per evaluation, set up as every class pattern is.
platform::RegExp classRegExp(const QString &pattern)
{
    platform::RegExp re;
    re.setPattern(pattern);
    re.setIgnoreCase(true);
    re.setMultiLine(true);
    re.setGlobal(true);
    return re;
}

// "^.+?" + delimiter: the shortest text from a line's start up to and
// including its first delimiter.
QString firstClassPattern(const QString &sDelimiter)
{
    return QStringLiteral("^.+?") + escapedDelimiter(sDelimiter);
}

QComboBox *classCombo(app::Program &p, int i) // i = 1..4
{
    return p.frmMain().CboItem[static_cast<size_t>(i - 1)];
}

// Sets a combo's text: an entry equal to it (ignoring case) becomes the
// current one, the text stays as given.
void setComboText(QComboBox *cbo, const QString &text)
{
    const int k = findText(cbo, text, false);
    if (k >= 0)
        cbo->setCurrentIndex(k);
    if (cbo->isEditable())
        cbo->setEditText(text);
}

void selectIndex(QComboBox *cbo, int index)
{
    if (index < cbo->count())
        cbo->setCurrentIndex(index);
}

} // namespace

QString classAllText()
{
    return QStringLiteral("   (ALL)   ");
}

QString classNotSpecifiedText()
{
    return QStringLiteral("  (指定しない)  ");
}

QString escapedDelimiter(const QString &sDelimiter)
{
    if (sDelimiter == QStringLiteral(" ") || sDelimiter == QStringLiteral("\u3000"))
        return QStringLiteral("\\x20");
    // Every pattern character of the delimiter is taken literally, so that a
    // delimiter such as "_", "|", "$" or "*" splits names like "-" does.
    static const QString kSpecial = QStringLiteral(".+*?()[]{}|^$\\/");
    QString out;
    out.reserve(sDelimiter.size() * 2);
    for (const QChar c : sDelimiter) {
        if (kSpecial.contains(c))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

int pu_fun_iDelimiterCount(const QString &sName, const QString &sDelimiter)
{
    if (sDelimiter.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = sName.indexOf(sDelimiter); at >= 0; at = sName.indexOf(sDelimiter, at + sDelimiter.size()))
        ++count;
    return count;
}

int pu_fun_vMaxDelimiterCount(app::Program &p, const QString &sDelimiter)
{
    int most = 0;
    for (const app::typLayerState &s : p.gLayersState)
        most = std::max(most, pu_fun_iDelimiterCount(s.Name, sDelimiter));
    return most;
}

QString pu_fun_sLayerNamesByClass(app::Program &p, int iClassCount, bool bOrMore)
{
    QString out;
    for (const app::typLayerState &s : p.gLayersState) {
        if (iClassCount != 0) {
            const int classes = pu_fun_iDelimiterCount(s.Name, p.gDelimiter) + 1;
            if (bOrMore ? classes < iClassCount : classes != iClassCount)
                continue;
        }
        out += s.Name;
        out += QLatin1Char('\n');
    }
    return out;
}

QString pu_fun_sClassPattern(const QString &sDelimiter, const NameArray &aClass, int iClassCount,
                             bool bAnchor)
{
    const auto part = [&aClass](int i) {
        if (i >= aClass.size())
            return QString();
        return aClass.at(i) == classAllText() ? QStringLiteral(".+") : aClass.at(i);
    };
    QString pattern = part(1);
    const QString delimiter = escapedDelimiter(sDelimiter);
    for (int i = 2; i <= iClassCount; ++i)
        pattern += delimiter + part(i);
    if (bAnchor)
        pattern = QLatin1Char('^') + pattern + QLatin1Char('$');
    return pattern;
}

QString pu_fun_sClassPattern(app::Program &p, const NameArray &aClass, int iClassCount, bool bAnchor)
{
    return pu_fun_sClassPattern(p.gDelimiter, aClass, iClassCount, bAnchor);
}

void pu_subRegExpMatches(const QString &sText, const QString &sPattern, NameArray &aMatches)
{
    aMatches = emptyNameArray();
    const platform::RegExp re = classRegExp(sPattern);
    const platform::MatchCollection matches = re.Execute(sText);
    for (const platform::Match &m : matches) {
        // sText holds one name per line.  A match is a name only when it
        // stays within its line and is not empty: a class text such as
        // "[^x]+" or "\s" could run over a line feed and join names, and an
        // optional one could match the empty end of the text.  The lines such
        // a match ran over are tried one by one instead.
        if (m.Value.isEmpty())
            continue;
        if (!m.Value.contains(QLatin1Char('\n'))) {
            aMatches.append(m.Value);
            continue;
        }
        const int lineStart = m.FirstIndex == 0 ? 0 : sText.lastIndexOf(QLatin1Char('\n'), m.FirstIndex - 1) + 1;
        int lineEnd = sText.indexOf(QLatin1Char('\n'), m.FirstIndex + m.Length - 1);
        if (lineEnd < 0)
            lineEnd = static_cast<int>(sText.size());
        const QStringList lines = sText.mid(lineStart, lineEnd - lineStart).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.isEmpty())
                continue;
            for (const platform::Match &one : re.Execute(line))
                if (!one.Value.isEmpty())
                    aMatches.append(one.Value);
        }
    }
}

void pu_subArrayExcept(const NameArray &aAll, const NameArray &aRemove, NameArray &aResult)
{
    QSet<QString> remove;
    remove.reserve(aRemove.size());
    for (qsizetype i = 1; i < aRemove.size(); ++i)
        remove.insert(aRemove.at(i));
    aResult = emptyNameArray();
    aResult.reserve(aAll.size());
    for (qsizetype i = 1; i < aAll.size(); ++i) {
        const QString &name = aAll.at(i);
        // Names are unique: each name of aRemove takes away one element.
        if (!remove.remove(name))
            aResult.append(name);
    }
}

void pu_subSplitLayerName(const QString &sDelimiter, QString &sName, int iMaxClass, int &iLevel,
                          NameArray &aClass)
{
    while (iLevel < iMaxClass) {
        ++iLevel;
        const platform::RegExp re = classRegExp(firstClassPattern(sDelimiter));
        const platform::MatchCollection matches = re.Execute(sName);
        if (matches.Count() == 0)
            return;
        const QString &m = matches.Item(0).Value;
        aClass.append(iLevel == iMaxClass ? sName.left(sName.size() - 1) : m.left(m.size() - 1));
        sName.remove(0, m.size());
    }
}

namespace {

// The text the pattern of the delimiter stands for, when it has no letter
// case and no line break (so a plain search finds what the pattern finds);
// empty otherwise.
QString plainDelimiter(const QString &sDelimiter)
{
    if (sDelimiter == QStringLiteral(" ") || sDelimiter == QStringLiteral("\u3000"))
        return QStringLiteral(" "); // the pattern's "\x20"
    for (const QChar c : sDelimiter) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.isSurrogate() || c.isLetter()
            || c.isMark() || c.toLower() != c || c.toUpper() != c || c.toCaseFolded() != c)
            return {};
    }
    return sDelimiter;
}

// The first classes by a plain search.  A line start is where "^" matches
// (the text's start and after a line feed or carriage return); a match runs
// from there to the end of the delimiter's first occurrence after at least
// one character, without crossing a line feed ("." takes anything else).
FirstClasses firstClassesPlain(const QString &text, const QString &delimiter)
{
    FirstClasses out;
    const QStringView all(text);
    const qsizetype n = text.size();
    out.rest.reserve(n);
    out.matches.reserve(size_t(all.count(QLatin1Char('\n'))) + 1);
    qsizetype copied = 0;
    qsizetype start = 0;
    while (start < n) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0)
            lineEnd = n;
        const qsizetype at =
            lineEnd - start > 1 ? all.mid(start + 1, lineEnd - start - 1).indexOf(delimiter) : -1;
        if (at < 0) {
            // Starts later in this line find no earlier occurrence.
            start = lineEnd + 1;
            continue;
        }
        const qsizetype end = start + 1 + at + delimiter.size();
        out.matches.emplace_back(start, end - start);
        out.rest += all.mid(copied, start - copied);
        copied = end;
        // The next match starts after a carriage return in this line, or on
        // the next line.
        qsizetype next = end;
        while (next < lineEnd && text.at(next) != QLatin1Char('\r'))
            ++next;
        start = next + 1;
    }
    out.rest += all.mid(copied);
    return out;
}

char16_t asciiLower(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// A set of texts (views of texts kept elsewhere) in one table, without an
// allocation per text: the class texts of a big drawing are tens of
// thousands.  With IgnoreAsciiCase, texts that differ only in the case of
// ASCII letters are one.
template <bool IgnoreAsciiCase>
class TextSet {
public:
    explicit TextSet(size_t expected)
    {
        size_t n = 16;
        while (n < expected * 2)
            n *= 2;
        m_slots.resize(n);
    }
    // True when the text was not in the set and is now.
    bool insert(QStringView text)
    {
        if (m_count * 2 >= m_slots.size())
            grow();
        const std::uint32_t h = hashOf(text);
        for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot &slot = m_slots[i];
            if (!slot.hash) {
                slot = Slot{text.data(), std::uint32_t(text.size()), h};
                ++m_count;
                return true;
            }
            if (slot.hash == h && equal(slot.view(), text))
                return false;
        }
    }

private:
    // 16 bytes: a hash of 0 marks a free slot (no text hashes to it).
    struct Slot {
        const QChar *data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t hash = 0;
        QStringView view() const { return QStringView(data, qsizetype(size)); }
    };
    static std::uint32_t hashOf(QStringView text)
    {
        size_t h = 1469598103934665603ull; // FNV-1a over the units
        for (const QChar c : text) {
            h ^= IgnoreAsciiCase ? asciiLower(c.unicode()) : c.unicode();
            h *= 1099511628211ull;
        }
        return std::uint32_t(h ^ (h >> 32)) | 0x80000000u;
    }
    static bool equal(QStringView a, QStringView b)
    {
        if (a.size() != b.size())
            return false;
        if (!IgnoreAsciiCase)
            return a == b;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (asciiLower(a[i].unicode()) != asciiLower(b[i].unicode()))
                return false;
        }
        return true;
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (!slot.hash)
                continue;
            size_t i = slot.hash & (m_slots.size() - 1);
            while (m_slots[i].hash)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

FirstClasses pu_fun_FirstClasses(const QString &sNames, const QString &sDelimiter, bool bByPattern)
{
    const QString plain = bByPattern ? QString() : plainDelimiter(sDelimiter);
    if (!plain.isEmpty())
        return firstClassesPlain(sNames, plain);
    FirstClasses out;
    const platform::RegExp re = classRegExp(firstClassPattern(sDelimiter));
    for (const platform::Match &m : re.Execute(sNames))
        out.matches.emplace_back(m.FirstIndex, m.Length);
    out.rest = out.matches.empty() ? sNames : re.Replace(sNames, QString());
    return out;
}

namespace {

constexpr int kClassLevels = 4;

// What a class combo holds before its level adds to it.
struct ComboTexts {
    QStringList texts;
    int pinned = 0;
};

// The fixed entries a class combo holds right after a refill began.
ComboTexts freshClassCombo()
{
    return {{classAllText(), classNotSpecifiedText()}, 2};
}

// The class levels from one level on, worked out from the names alone (so
// beside the GUI thread too): per level the classes new to its combo, in
// the order met and, for a combo holding only its fixed entries, in the
// combos' order.  rest (when wanted) and level are what the levels leave of
// sNames and iLevel; an error stops at its level, the levels before it
// stand.
struct ClassLevels {
    std::array<QStringList, kClassLevels> add;
    std::array<QStringList, kClassLevels> sorted;
    std::array<bool, kClassLevels> sortedMade{};
    int first = 1; // levels first .. done carry texts
    int done = 0;
    QString rest;
    int level = 0;
    std::exception_ptr error;
};

// One level: the classes of found that its combo does not hold yet
// (ignoring case), each once.
using ClassMatches = std::vector<std::pair<qsizetype, qsizetype>>;

QStringList newClasses(const QString &sNames, const ClassMatches &matches, const ComboTexts &present)
{
    // The texts by their case folding.  An ASCII text is its own key (its
    // folding is its letters in lower case, which the set ignores); any
    // other is folded once per spelling, the folding kept here.  A QString's
    // characters stay where they are when the vector grows.
    std::vector<QString> folded;
    folded.reserve(size_t(present.texts.size()));
    TextSet<true> seen(size_t(present.texts.size()) + matches.size() / 4);
    for (const QString &text : present.texts)
        seen.insert(folded.emplace_back(text.toCaseFolded()));
    TextSet<false> metOutsideAscii(16);
    QStringList add;
    QStringView last;
    for (const auto &[start, length] : matches) {
        const QStringView cls = QStringView(sNames).mid(start, length - 1);
        // Names of one class often follow each other.
        if (cls.size() == last.size() && cls == last)
            continue;
        last = cls;
        QStringView key = cls;
        if (!isAscii(cls)) {
            if (!metOutsideAscii.insert(cls))
                continue;
            key = folded.emplace_back(cls.toString().toCaseFolded());
        }
        if (seen.insert(key))
            add.append(cls.toString());
    }
    return add;
}

// Every level's first classes of a text without carriage returns, for a
// plain delimiter, in one pass over each line: what pu_fun_FirstClasses
// finds level by level, each level over what the one before left (a line's
// next class starts where its last one ended, the line being its only line
// start), as places in this text.
std::array<ClassMatches, kClassLevels> classMatchesPlain(const QString &text, const QString &delimiter)
{
    std::array<ClassMatches, kClassLevels> out;
    const QStringView all(text);
    out[0].reserve(size_t(all.count(QLatin1Char('\n'))) + 1);
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), start);
        if (lineEnd < 0)
            lineEnd = n;
        qsizetype from = start;
        for (ClassMatches &level : out) {
            const qsizetype at =
                lineEnd - from > 1 ? all.mid(from + 1, lineEnd - from - 1).indexOf(delimiter) : -1;
            if (at < 0)
                break;
            const qsizetype end = from + 1 + at + delimiter.size();
            level.emplace_back(from, end - from);
            from = end;
        }
        start = lineEnd + 1;
    }
    return out;
}

ClassLevels classLevels(QString sNames, const QString &sDelimiter, int iLevel,
                        const std::array<ComboTexts, kClassLevels> &present, bool bRestWanted = true)
{
    ClassLevels out;
    out.first = iLevel + 1;
    const auto takeLevel = [&](const QString &text, const ClassMatches &matches) {
        const size_t k = size_t(iLevel - 1);
        out.add[k] = newClasses(text, matches, present[k]);
        // Into a combo of fixed entries only, the new classes go as they
        // sort; into any other they are merged with what it holds.
        if (present[k].pinned == present[k].texts.size()) {
            out.sorted[k] = out.add[k];
            sortNames(out.sorted[k]);
            out.sortedMade[k] = true;
        }
        out.done = iLevel;
    };
    try {
        const QString plain = plainDelimiter(sDelimiter);
        if (!bRestWanted && iLevel == 0 && !plain.isEmpty() && !sNames.contains(QLatin1Char('\r'))) {
            const std::array<ClassMatches, kClassLevels> levels = classMatchesPlain(sNames, plain);
            while (iLevel <= 3) {
                ++iLevel;
                if (levels[size_t(iLevel - 1)].empty())
                    break;
                takeLevel(sNames, levels[size_t(iLevel - 1)]);
            }
        } else {
            while (iLevel <= 3) {
                ++iLevel;
                FirstClasses found = pu_fun_FirstClasses(sNames, sDelimiter);
                if (found.matches.empty())
                    break;
                takeLevel(sNames, found.matches);
                sNames = std::move(found.rest);
            }
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    if (bRestWanted)
        out.rest = std::move(sNames);
    out.level = iLevel;
    return out;
}

// Puts the levels' classes into their combos, then raises the error that
// stopped them, if any.
void applyClassLevels(app::Program &p, ClassLevels &levels)
{
    for (int i = levels.first; i <= levels.done; ++i) {
        const size_t k = size_t(i - 1);
        // The combo places them in one batch (adding thousands one by one
        // would shift the list each time).
        QComboBox *cbo = classCombo(p, i);
        const int current = cbo->currentIndex();
        if (levels.sortedMade[k] && pinnedCount(cbo) == cbo->count())
            addSortedInOrder(cbo, levels.sorted[k]);
        else
            addSorted(cbo, std::move(levels.add[k]));
        if (current >= 0 && current < pinnedCount(cbo))
            cbo->setCurrentIndex(current);
    }
    if (levels.error)
        std::rethrow_exception(levels.error);
}

// The snapshot's names, each followed by the delimiter and a line feed.
QString namesWithDelimiter(app::Program &p)
{
    qsizetype size = 0;
    for (const app::typLayerState &s : p.gLayersState)
        size += s.Name.size() + p.gDelimiter.size() + 1;
    QString names(size, Qt::Uninitialized);
    QChar *at = names.data();
    const auto put = [&at](QStringView text) {
        std::copy(text.begin(), text.end(), at);
        at += text.size();
    };
    for (const app::typLayerState &s : p.gLayersState) {
        put(s.Name);
        put(p.gDelimiter);
        *at++ = QLatin1Char('\n');
    }
    return names;
}

// The class levels of a refill, worked out beside the GUI thread for the
// snapshot and delimiter they were begun for.
struct PreparedClassLevels {
    std::uint64_t generation = 0;
    QString delimiter;
    std::future<ClassLevels> levels;
};

} // namespace

void pr_subAddClassItems(app::Program &p, QString &sNames, int &iLevel)
{
    std::array<ComboTexts, kClassLevels> present;
    for (int i = iLevel + 1; i <= kClassLevels; ++i) {
        const QComboBox *cbo = classCombo(p, i);
        ComboTexts &c = present[size_t(i - 1)];
        c.pinned = pinnedCount(cbo);
        c.texts.reserve(cbo->count());
        for (int k = 0; k < cbo->count(); ++k)
            c.texts.append(cbo->itemText(k));
    }
    ClassLevels levels = classLevels(std::move(sNames), p.gDelimiter, iLevel, present);
    sNames = std::move(levels.rest);
    iLevel = levels.level;
    applyClassLevels(p, levels);
}

void pu_subPrepareCboItems(app::Program &p)
{
    PreparedClassLevels &prepared = p.state<PreparedClassLevels>();
    prepared.levels = {};
    if (p.gLayersState.empty())
        return;
    prepared.generation = p.gLayersState.generation();
    prepared.delimiter = p.gDelimiter;
    std::array<ComboTexts, kClassLevels> present;
    present.fill(freshClassCombo());
    try {
        prepared.levels = std::async(std::launch::async, classLevels, namesWithDelimiter(p),
                                     p.gDelimiter, 0, present, false);
    } catch (const std::system_error &) {
        // No thread to be had: the refill works them out itself.
    }
}

void pu_subSetCboItems(app::Program &p)
{
    for (int i = 1; i <= 4; ++i) {
        QComboBox *cbo = classCombo(p, i);
        resetCombo(cbo, {classAllText(), classNotSpecifiedText()});
        cbo->setCurrentIndex(0);
    }
    PreparedClassLevels &prepared = p.state<PreparedClassLevels>();
    if (prepared.levels.valid()) {
        std::future<ClassLevels> levels = std::move(prepared.levels);
        if (prepared.generation == p.gLayersState.generation() && prepared.delimiter == p.gDelimiter) {
            ClassLevels ready = levels.get();
            applyClassLevels(p, ready);
            return;
        }
    }
    QString names = namesWithDelimiter(p);
    int level = 0;
    pr_subAddClassItems(p, names, level);
}

void pr_subSetClassFromLayer(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    const int index = f.CboLayer->currentIndex();
    if (index < 0)
        return;
    if (index == 0) {
        for (int i = 1; i <= 4; ++i)
            selectIndex(classCombo(p, i), 0);
        return;
    }
    const int iMaxClass = f.Chk4Class->isChecked() ? 4 : 3;
    NameArray aClass = emptyNameArray();
    QString sName = f.CboLayer->currentText() + p.gDelimiter;
    int level = 0;
    pu_subSplitLayerName(p.gDelimiter, sName, iMaxClass, level, aClass);
    const int upper = static_cast<int>(aClass.size()) - 1;
    for (int i = 1; i <= upper; ++i)
        setComboText(classCombo(p, i), aClass.at(i));
    for (int i = upper + 1; i <= iMaxClass; ++i)
        selectIndex(classCombo(p, i), 1);
}

void pr_subMatchLayers(app::Program &p, NameArray &aMatch, NameArray &aOther, QString &sLblItems,
                       QString &sLblRegExp)
{
    app::FrmMain &f = p.frmMain();
    int most = pu_fun_vMaxDelimiterCount(p, p.gDelimiter) + 1;
    NameArray d(most + 1);
    most = std::min(most, 4);
    for (int g = 1; g <= most; ++g)
        d[g] = classCombo(p, g)->currentText();
    const int inUse = std::min(most, f.Chk4Class->isChecked() ? 4 : 3);

    int m = 0;
    for (int i = 1; i <= inUse && m == 0; ++i)
        if (d.at(i) == classNotSpecifiedText())
            m = i;

    sLblRegExp.clear();
    if (m != 0) {
        // The name ends after the classes before m.
        const QString names = pu_fun_sLayerNamesByClass(p, m - 1, false);
        sLblRegExp = pu_fun_sClassPattern(p, d, m - 1, true);
        pu_subRegExpMatches(names, sLblRegExp, aMatch);
    } else {
        int k = inUse;
        while (k >= 1 && d.at(k) == classAllText())
            --k;
        if (k == 0) {
            const QString names = pu_fun_sLayerNamesByClass(p, 0, false);
            sLblRegExp = QStringLiteral(".+$");
            pu_subRegExpMatches(names, sLblRegExp, aMatch);
        } else {
            // One candidate group per class count from k up to the largest.
            aMatch = emptyNameArray();
            for (int i = k; i <= most; ++i) {
                const QString names = pu_fun_sLayerNamesByClass(p, i, false);
                if (i > inUse)
                    d[i] = classAllText();
                const QString pattern = pu_fun_sClassPattern(p, d, i, true);
                NameArray group;
                pu_subRegExpMatches(names, pattern, group);
                aMatch.append(group.mid(1));
                sLblRegExp = sLblRegExp.isEmpty() ? pattern : sLblRegExp + QLatin1Char('|') + pattern;
            }
        }
    }

    NameArray all = emptyNameArray();
    all.reserve(static_cast<qsizetype>(p.gLayersState.UBound()) + 1);
    for (const app::typLayerState &s : p.gLayersState)
        all.append(s.Name);
    pu_subArrayExcept(all, aMatch, aOther);

    sLblItems = classCombo(p, 1)->currentText();
    for (int t = 2; t <= inUse; ++t)
        sLblItems += p.gDelimiter + classCombo(p, t)->currentText();
}

void CboItem_DblClick(app::Program &p, int index)
{
    selectIndex(classCombo(p, index), 0);
}

void LblItem_Click(app::Program &p)
{
    for (int i = 1; i <= 4; ++i)
        selectIndex(classCombo(p, i), 0);
}

namespace {

// Double-clicks on the class combos (their edit fields) and clicks on the
// caption "分類指定".
class ClassControlEvents : public QObject {
public:
    ClassControlEvents(app::Program &p, QObject *parent) : QObject(parent), m_p(p) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        app::FrmMain &f = m_p.frmMain();
        if (event->type() == QEvent::MouseButtonDblClick) {
            for (int i = 0; i < 4; ++i) {
                QComboBox *cbo = f.CboItem[static_cast<size_t>(i)];
                if (watched == cbo || watched == cbo->lineEdit()) {
                    CboItem_DblClick(m_p, i + 1);
                    return true;
                }
            }
        }
        if (event->type() == QEvent::MouseButtonRelease && watched == f.LblItem) {
            LblItem_Click(m_p);
            return true;
        }
        return false;
    }

private:
    app::Program &m_p;
};

} // namespace

void pr_subConnectClassControls(app::Program &p)
{
    app::FrmMain &f = p.frmMain();
    auto *events = new ClassControlEvents(p, &f);
    for (QComboBox *cbo : f.CboItem) {
        cbo->installEventFilter(events);
        if (cbo->lineEdit())
            cbo->lineEdit()->installEventFilter(events);
    }
    f.LblItem->installEventFilter(events);

    app::Program *pp = &p;
    QObject::connect(f.CmdItemON, &QPushButton::clicked, &f, [pp] { CmdItemON_Click(*pp); });
    QObject::connect(f.CmdItemOFF, &QPushButton::clicked, &f, [pp] { CmdItemOFF_Click(*pp); });
    QObject::connect(f.CmdItemExclusiveON, &QPushButton::clicked, &f,
                     [pp] { CmdItemExclusiveON_Click(*pp); });
}

} // namespace lists
