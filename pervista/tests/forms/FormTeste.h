#pragma once

#include <QApplication>
#include <QTest>

#include "foundation/ColorButton.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A query form on a store server in a temporary folder, driven as its user
// drives it: typing into its fields and clicking its buttons, found by name.
template <class Form> class ConsultaTeste : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        m_form = std::make_unique<Form>(nullptr);
        m_form->show();
        m_form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
    }
    void TearDown() override
    {
        m_form.reset();
        ServidorTemporario::TearDown();
    }

    Form &form() { return *m_form; }
    template <class T = vcl::Edit> T *get(const char *nome)
    {
        return m_form->template findChild<T *>(QLatin1String(nome));
    }
    vcl::StringGrid *grade() { return get<vcl::StringGrid>("StringFlash"); }
    QWidget *focado() const { return QApplication::focusWidget(); }

    // The day folder of yymmdd, created.
    QString dia(const QString &yymmdd)
    {
        const QString pasta = gravacao() + yymmdd + QLatin1Char('/');
        QDir().mkpath(pasta);
        return pasta;
    }

    // Types the date and the terminal and clicks "Consulta". A null text
    // leaves its field as it is, never entered (a terminal field left empty
    // is zero-filled on leaving it).
    void consulta(const QString &data, const QString &pdv = QString())
    {
        for (const char *nome : { "edtData", "edtPDV" }) {
            vcl::Edit *edit = get(nome);
            const QString &texto = qstrcmp(nome, "edtData") == 0 ? data : pdv;
            if (edit && !texto.isNull()) {
                edit->setFocus();
                edit->clear();
                QTest::keyClicks(edit, texto);
            }
        }
        dialogs.clear();
        QTest::mouseClick(get<TColorButton>("Color_Acesso"), Qt::LeftButton);
    }

    // The grid's rows as they stand, the header row first.
    QList<QStringList> linhas()
    {
        QList<QStringList> rows;
        for (int r = 0; r < grade()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grade()->colCount(); ++c)
                row << grade()->cell(c, r);
            rows << row;
        }
        return rows;
    }

    // The one information the query showed, as text and caption.
    void esperaMensagem(const QString &texto, const QString &caption)
    {
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.texts().join(u" | ").toStdString();
        EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
        EXPECT_EQ(dialogs.shown[0].text, texto);
        EXPECT_EQ(dialogs.shown[0].caption, caption);
    }

    RecordingDialogs dialogs;

private:
    std::unique_ptr<Form> m_form;
};
