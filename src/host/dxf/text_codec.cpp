/*
 * Converts DXF value bytes to Unicode and back. The constructor picks a converter from the code
 * page (falling back to windows-1252, then Latin-1) and gives each of the four decoding slots its
 * own decoder. decode takes pure ASCII directly, uses UTF-8 for R2007 files, and otherwise borrows
 * a free slot's decoder under its lock; resolveEscapes then expands any \U+ or \M+ escapes. encode
 * goes the other way: it tries the whole text at once, then character by character, writing
 * \U+XXXX for any character the page cannot hold.
 */
#include "host/dxf/text_codec.h"

namespace host::dxf {

namespace {

// Any character that is not a hex digit gives -1, which makes hexAt fail.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads n hex digits at text[pos]; -1 if they are not all there.
long hexAt(const QString &text, qsizetype pos, int n)
{
    // Checked first, so an escape cut short at the end stays literal: in "\U+12" (size 5), pos 3
    // plus n 4 gives 7 > 5.
    if (pos + n > text.size())
        return -1;
    long v = 0;
    for (int i = 0; i < n; ++i) {
        const int h = hexDigit(text[pos + i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// Also true for an empty string.
bool allAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

QByteArray TextCodec::converterFor(const QString &codePage)
{
    // Matching ignores case and surrounding spaces, so " ansi_1252 " finds the ANSI_1252 row.
    const QString cp = codePage.trimmed().toUpper();
    struct Entry {
        const char *dxf;
        const char *converter;
    };
    static const Entry table[] = {
        {"ANSI_874", "windows-874"},   {"ANSI_932", "windows-31j"},
        {"ANSI_936", "GBK"},           {"ANSI_949", "windows-949"},
        {"ANSI_950", "Big5"},          {"ANSI_1250", "windows-1250"},
        {"ANSI_1251", "windows-1251"}, {"ANSI_1252", "windows-1252"},
        {"ANSI_1253", "windows-1253"}, {"ANSI_1254", "windows-1254"},
        {"ANSI_1255", "windows-1255"}, {"ANSI_1256", "windows-1256"},
        {"ANSI_1257", "windows-1257"}, {"ANSI_1258", "windows-1258"},
        {"DOS437", "IBM437"},          {"DOS737", "ibm-737"},
        {"DOS850", "IBM850"},          {"DOS852", "IBM852"},
        {"DOS855", "IBM855"},          {"DOS857", "IBM857"},
        {"DOS860", "IBM860"},          {"DOS861", "IBM861"},
        {"DOS863", "IBM863"},          {"DOS864", "IBM864"},
        {"DOS865", "IBM865"},          {"DOS866", "IBM866"},
        {"DOS869", "IBM869"},          {"DOS932", "windows-31j"},
        {"ISO8859-1", "ISO-8859-1"},   {"ISO8859-2", "ISO-8859-2"},
        {"ISO8859-3", "ISO-8859-3"},   {"ISO8859-4", "ISO-8859-4"},
        {"ISO8859-5", "ISO-8859-5"},   {"ISO8859-6", "ISO-8859-6"},
        {"ISO8859-7", "ISO-8859-7"},   {"ISO8859-8", "ISO-8859-8"},
        {"ISO8859-9", "ISO-8859-9"},   {"ISO8859-15", "ISO-8859-15"},
        {"BIG5", "Big5"},              {"GB2312", "GBK"},
        {"KSC5601", "windows-949"},    {"JOHAB", "johab"},
        {"MAC-ROMAN", "macintosh"},
        // Names that promise nothing beyond ASCII: the CAD application's
        // default code page reads ASCII as it is and keeps any other byte.
        {"ASCII", "windows-1252"},     {"UNDEFINED", "windows-1252"},
    };
    for (const Entry &e : table)
        if (cp == QLatin1String(e.dxf))
            return e.converter;
    // An empty result makes the constructor try windows-1252 instead.
    return {};
}

TextCodec::TextCodec(bool utf8, const QString &codePage) : m_utf8(utf8)
{
    if (utf8) {
        m_name = QStringLiteral("UTF-8");
        return;
    }
    m_converter = converterFor(codePage);
    // The name is trimmed but keeps the file's spelling; an empty page is named ANSI_1252.
    m_name = codePage.trimmed().isEmpty() ? QStringLiteral("ANSI_1252") : codePage.trimmed();
    // Unknown code pages, and any this system cannot convert, read as
    // ANSI_1252 (Latin-1 where even that is missing).
    for (const QByteArray &name : {m_converter, QByteArray("windows-1252")}) {
        if (name.isEmpty())
            continue;
        const QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
        m_encoder = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid() && m_encoder.isValid()) {
            m_converter = name;
            // Each slot gets its own decoder, so up to four threads can decode at once.
            for (Turn &t : m_turns)
                t.decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
            return;
        }
    }
    // Reached only when neither name gives a valid decoder and encoder.
    m_converter = "ISO-8859-1";
    m_encoder = QStringEncoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    for (Turn &t : m_turns)
        t.decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

QString TextCodec::decode(std::string_view raw) const
{
    QString text;
    // Bytes below 0x80 are widened one to one, which skips both UTF-8 decoding and the shared
    // decoders.
    if (allAscii(raw))
        text = QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    else if (m_utf8)
        text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    else {
        // Each slot is tried without waiting; the call blocks on the first slot only when all four
        // are busy.
        Turn *mine = nullptr;
        for (Turn &t : m_turns)
            if (t.lock.try_lock()) {
                mine = &t;
                break;
            }
        if (!mine) {
            mine = &m_turns[0];
            mine->lock.lock();
        }
        // The mutex is already held (from try_lock or lock), so the guard only unlocks it when the
        // block ends.
        const std::lock_guard<std::mutex> held(mine->lock, std::adopt_lock);
        text = mine->decoder.decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
    }
    // Escapes are resolved after decoding, and only when a backslash is present.
    if (text.contains(QLatin1Char('\\')))
        text = resolveEscapes(text);
    return text;
}

void TextCodec::decodeInto(std::string_view raw, QString &out) const
{
    // Only ASCII text with no backslash takes the fast path; anything else is decoded in full and
    // replaces out.
    if (!allAscii(raw) || raw.find('\\') != std::string_view::npos) {
        out = decode(raw);
        return;
    }
    // Each byte becomes one QChar, so out ends up exactly raw.size() long.
    out.resize(qsizetype(raw.size()));
    QChar *w = out.data();
    for (const char c : raw)
        *w++ = QLatin1Char(c);
}

std::string TextCodec::encode(const QString &text) const
{
    // Any character at or above 0x80 rules out the Latin-1 shortcut.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        const QByteArray b = text.toLatin1();
        return std::string(b.constData(), size_t(b.size()));
    }
    if (m_utf8) {
        const QByteArray b = text.toUtf8();
        return std::string(b.constData(), size_t(b.size()));
    }
    {
        // A new stateless encoder is used, so hasError refers only to this text.
        QStringEncoder enc(m_converter.constData(), QStringConverter::Flag::Stateless);
        const QByteArray b = enc.encode(text);
        if (!enc.hasError()) {
            return std::string(b.constData(), size_t(b.size()));
        }
    }
    // Character by character, escaping what the code page cannot hold.
    std::string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        // A surrogate pair is encoded as one unit, so a character beyond the BMP keeps both
        // halves; a lone surrogate is encoded alone.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        const QString one = text.mid(i, n);
        if (one[0].unicode() < 0x80) {
            out += char(one[0].unicode());
        } else {
            QStringEncoder enc(m_converter.constData(), QStringConverter::Flag::Stateless);
            const QByteArray b = enc.encode(one);
            if (!enc.hasError() && !b.isEmpty()) {
                out.append(b.constData(), size_t(b.size()));
            } else {
                // Each UTF-16 unit gets its own four-digit escape in capitals, e.g. 0x20ac becomes
                // "\U+20AC".
                for (qsizetype k = 0; k < n; ++k)
                    out += QStringLiteral("\\U+%1")
                               .arg(text[i + k].unicode(), 4, 16, QLatin1Char('0'))
                               .toUpper()
                               .toStdString();
            }
        }
        // When a pair was taken, this steps past its low surrogate as well.
        i += n - 1;
    }
    return out;
}

QString resolveEscapes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An escape needs a backslash, a letter and then a plus sign; any other backslash is
        // copied as it stands.
        if (c == QLatin1Char('\\') && i + 2 < text.size() && text[i + 2] == QLatin1Char('+')) {
            const QChar kind = text[i + 1];
            if (kind == QLatin1Char('U') || kind == QLatin1Char('u')) {
                const long v = hexAt(text, i + 3, 4);
                if (v >= 0) {
                    // Four hex digits give one UTF-16 unit. Adding 6 here and 1 from the loop
                    // skips all seven characters, so "\U+0041" becomes "A".
                    out += QChar(char16_t(v));
                    i += 6;
                    continue;
                }
            } else if (kind == QLatin1Char('M') || kind == QLatin1Char('m')) {
                // One hex digit picks the converter and the next four give a two-byte code, high
                // byte first; any other digit leaves the escape as text.
                const long page = hexAt(text, i + 3, 1);
                const long v = hexAt(text, i + 4, 4);
                const char *conv = page == 1   ? "windows-31j"
                                   : page == 2 ? "Big5"
                                   : page == 3 ? "windows-949"
                                   : page == 5 ? "GBK"
                                               : nullptr;
                if (v >= 0 && conv) {
                    const char bytes[2] = {char((v >> 8) & 0xff), char(v & 0xff)};
                    QStringDecoder dec(conv, QStringConverter::Flag::Stateless);
                    const QString s = dec.decode(QByteArrayView(bytes, 2));
                    // If the converter is not available on this system or rejects the bytes, the
                    // escape is left as text.
                    if (dec.isValid() && !dec.hasError() && !s.isEmpty()) {
                        out += s;
                        // Adding 7 here and 1 from the loop skips all eight characters of
                        // \M+NXXXX.
                        i += 7;
                        continue;
                    }
                }
            }
        }
        out += c;
    }
    return out;
}

} // namespace host::dxf
