#pragma once

// What the tests of the master-file editors share: a store server in a
// temporary folder with the master-file scrambler tables, a set clock, the
// dialogs recorder, and the scrambled form of plain records.
#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/DateTime.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QTest>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << '"';
}

class EditoresTeste : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        TFuncGerais::AtribuiTabelasArquivosMestre();
        rtl::Clock::setFixed(agora);
    }

    void TearDown() override
    {
        rtl::Clock::reset();
        ServidorTemporario::TearDown();
    }

    // Shows the form and makes it the active window, so that focus and keys
    // reach its controls.
    static void mostra(QWidget &form)
    {
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
    }

    template <class T> static T *controle(QWidget &form, const char *nome)
    {
        T *c = form.findChild<T *>(QLatin1String(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }

    static void clica(QWidget &form, const char *botao)
    {
        auto *b = controle<QAbstractButton>(form, botao);
        ASSERT_TRUE(b->isEnabled()) << botao;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Types text as a keyboard would, accented letters included (QTest's own
    // typing knows only ASCII).
    static void digita(QWidget *w, const QString &texto)
    {
        for (QChar ch : texto) {
            const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, w, key, QString(ch), Qt::NoModifier);
        }
    }

    // The scrambled file of these plain records, one CR LF line each.
    static QByteArray embaralhado(const QStringList &registros)
    {
        QByteArray bytes;
        for (const QString &r : registros)
            bytes += TFuncGerais::EncryptSTR(r, 11).toLatin1() + "\r\n";
        return bytes;
    }

    // A change request as the terminals find it, written at `agora`.
    static QByteArray pedido(const char *terminal)
    {
        return QByteArray("15/12/2026-14:05:09-") + terminal + "\r\n";
    }

    const QDateTime agora { QDate(2026, 12, 15), QTime(14, 5, 9) };
    RecordingDialogs dialogs;
};
