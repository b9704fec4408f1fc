#pragma once

#include <QClipboard>
#include <QLineEdit>

class QColor;
class QProxyStyle;

namespace vcl {

// An edit box whose maximum length limits what the user types or pastes but
// not what the program sets: setText keeps the whole text, as the forms expect
// when they put a longer value into a short field. (QLineEdit's own maxLength
// also cuts setText, so it stays at Qt's default here.)
class Edit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(int typingLimit READ typingLimit WRITE setTypingLimit)
    Q_PROPERTY(bool numbersOnly READ numbersOnly WRITE setNumbersOnly)

public:
    explicit Edit(QWidget *parent = nullptr);
    ~Edit() override;

    // The most characters the user can bring the text to; 0 means no limit.
    int typingLimit() const { return m_typingLimit; }
    void setTypingLimit(int limit);

    // Refuses typed characters other than digits; pasted text is not filtered.
    bool numbersOnly() const { return m_numbersOnly; }
    void setNumbersOnly(bool on) { m_numbersOnly = on; }

    // The character shown for each character of a password; a null character
    // shows the text itself. (The style's own mask character differs between
    // styles and fonts.)
    void setPasswordChar(QChar ch);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qsizetype room() const;
    QString withinLimit(const QString &text) const;
    void pasteWithinLimit(QClipboard::Mode mode);

    int m_typingLimit = 0;
    bool m_numbersOnly = false;
    QProxyStyle *m_passwordStyle = nullptr;
};

// The maximum length of an edit box as the forms' field handlers read it
// (0 = none): an Edit's typing limit, or a plain QLineEdit's maxLength unless
// it is Qt's "unlimited" default.
int maxLength(const QLineEdit *edit);

// A control's background colour (the edit boxes' entry and exit colours).
void setColor(QWidget *control, const QColor &color);
QColor color(const QWidget *control);

} // namespace vcl
