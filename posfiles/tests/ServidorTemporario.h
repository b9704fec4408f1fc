#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"

// A store server in a temporary folder: the program folder, the write folder
// "gravacao/" and the read folder "leitura/", with a configuration object that
// points at them installed as ClObjetoIni for the length of one test.
class ServidorTemporario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("gravacao")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("leitura")));
        rtl::setProgramFolder(m_dir.path() + QLatin1Char('/'));
        m_ini = std::make_unique<TObjetoIni>();
        m_ini->Gravacao = gravacao();
        m_ini->Leitura = leitura();
        m_anterior = ClObjetoIni;
        ClObjetoIni = m_ini.get();
    }

    void TearDown() override
    {
        ClObjetoIni = m_anterior;
        rtl::setProgramFolder({});
    }

    QString raiz() const { return m_dir.path() + QLatin1Char('/'); }
    QString gravacao() const { return raiz() + QStringLiteral("gravacao/"); }
    QString leitura() const { return raiz() + QStringLiteral("leitura/"); }

    static void grava(const QString &caminho, const QByteArray &bytes)
    {
        QFile file(caminho);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(caminho);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray le(const QString &caminho)
    {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<ausente>");
    }

    // A file that exists and refuses every read: a link to the process's own
    // memory file, whose first page is never mapped.
    static void ilegivel(const QString &caminho)
    {
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), caminho)) << qPrintable(caminho);
    }

    // The names in a folder, sorted, so a test sees every file left behind.
    static QStringList nomes(const QString &pasta)
    {
        return QDir(pasta).entryList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    TObjetoIni &ini() { return *m_ini; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TObjetoIni> m_ini;
    TObjetoIni *m_anterior = nullptr;
};
