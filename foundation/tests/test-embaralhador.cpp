#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"

using namespace Qt::Literals::StringLiterals;
using namespace TFuncGerais;

namespace {

using Routine = std::function<QString(const QString &, int)>;

struct TableSet
{
    const char *name;
    const QString *plain;
    const QString *odd;
    const QString *even;
    Routine encrypt;
    Routine decrypt;
    int chave;
    qsizetype length;
};

class Embaralhador : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AtribuiTabelasConfiguracao();
        AtribuiTabelasArquivosMestre();
    }

    static std::vector<TableSet> sets()
    {
        return {
            { "configuration", &pTabelaSn2, &pSenhaImp2, &pSenhaPar2, EncryptSTR2, DecryptSTR2, 16, 70 },
            { "master-file", &pTabelaSn, &pSenhaImp, &pSenhaPar, EncryptSTR, DecryptSTR, 11, 44 },
        };
    }
};

bool allDistinct(const QString &s)
{
    QSet<QChar> seen;
    for (QChar c : s)
        seen.insert(c);
    return seen.size() == s.size();
}

} // namespace

// The tables themselves: a broken table set silently corrupts every password
// and master file, so its rules are checked here.
TEST_F(Embaralhador, TableSetsAreOneToOneAndDifferByParity)
{
    for (const auto &t : sets()) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.plain->size(), t.length);
        ASSERT_EQ(t.odd->size(), t.length);
        ASSERT_EQ(t.even->size(), t.length);
        EXPECT_TRUE(allDistinct(*t.plain));
        EXPECT_TRUE(allDistinct(*t.odd));
        EXPECT_TRUE(allDistinct(*t.even));
        QString oddSorted = *t.odd, evenSorted = *t.even;
        std::sort(oddSorted.begin(), oddSorted.end());
        std::sort(evenSorted.begin(), evenSorted.end());
        EXPECT_EQ(oddSorted, evenSorted) << "both substitute alphabets hold the same characters";
        for (qsizetype k = 0; k < t.length; ++k)
            EXPECT_NE(t.odd->at(k), t.even->at(k)) << "same substitute at place " << k;
        // A scrambled value must survive the configuration file (trimmed, quotes
        // stripped, "=" and ";" meaningful) and the master files' line handling.
        for (QChar c : QString(*t.odd + *t.even))
            EXPECT_FALSE(u" \"'=;\\\t"_s.contains(c)) << "unsafe substitute " << QString(c).toStdString();
    }
}

TEST_F(Embaralhador, PlainAlphabetsCoverTheRecordCharacters)
{
    const QString master = pTabelaSn;
    for (QChar c : u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "_s)
        EXPECT_TRUE(master.contains(c)) << QString(c).toStdString();
    int accented = 0;
    for (QChar c : master)
        if (c.unicode() > 0x7F && c.isUpper())
            ++accented;
    EXPECT_EQ(accented, 2);
    // The configuration alphabet is the master one plus the lower-case letters.
    for (QChar c : master)
        EXPECT_TRUE(pTabelaSn2.contains(c)) << QString(c).toStdString();
    for (QChar c : u"abcdefghijklmnopqrstuvwxyz"_s)
        EXPECT_TRUE(pTabelaSn2.contains(c));
    EXPECT_FALSE(master.contains(u'a'));
}

TEST_F(Embaralhador, RoundTripKeepsTextAndLength)
{
    const QString texts[] = {
        u"A"_s,
        u"0000000000000001234567890123OJOÃO DA SILVA                A"_s, // an operator record
        u"CANCELAMENTO DE ITEM                  2"_s, // a permission record
        u"AÇÃO 12/05-2026 @_."_s,
        u"  X  "_s,
    };
    for (const auto &t : sets()) {
        SCOPED_TRACE(t.name);
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            const QString scrambled = t.encrypt(text, t.chave);
            EXPECT_EQ(scrambled.size(), text.size());
            EXPECT_NE(scrambled, text);
            EXPECT_EQ(t.decrypt(scrambled, t.chave), text);
        }
    }
    const QString password = u"Senha do Banco 2026"_s;
    EXPECT_EQ(DecryptSTR2(EncryptSTR2(password, 16), 16), password);
}

TEST_F(Embaralhador, RepeatedCharacterAlternatesItsTwoSubstitutes)
{
    for (const auto &t : sets()) {
        SCOPED_TRACE(t.name);
        const qsizetype k = t.plain->indexOf(u'M');
        const QChar odd = t.odd->at(k), even = t.even->at(k);
        EXPECT_EQ(t.encrypt(u"MMMMM"_s, t.chave), QString(odd) + even + odd + even + odd);
    }
}

TEST_F(Embaralhador, EmptyTextGivesEmptyText)
{
    for (const auto &t : sets()) {
        EXPECT_EQ(t.encrypt(QString(), t.chave), QString());
        EXPECT_EQ(t.decrypt(QString(), t.chave), QString());
    }
}

// A character outside the alphabet is dropped; every later character then
// carries the other parity, so unscrambling gets the rest wrong.
TEST_F(Embaralhador, DroppedCharacterShiftsTheParityOfTheRest)
{
    const struct
    {
        Routine encrypt, decrypt;
        QString text, kept;
    } cases[] = {
        { EncryptSTR, DecryptSTR, u"ABxCDEF"_s, u"ABCDEF"_s }, // lower case is outside the master set
        { EncryptSTR2, DecryptSTR2, u"AB!CDEF"_s, u"ABCDEF"_s }, // "!" is outside the configuration set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString scrambled = c.encrypt(c.text, 0);
        ASSERT_EQ(scrambled.size(), c.text.size() - 1);
        // The characters before the dropped one keep their positions.
        EXPECT_EQ(scrambled.left(2), c.encrypt(c.kept, 0).left(2));
        const QString back = c.decrypt(scrambled, 0);
        EXPECT_TRUE(back.startsWith(u"AB"_s));
        EXPECT_NE(back, c.kept);
        EXPECT_NE(back.mid(2), u"CDEF"_s);
    }
}

TEST_F(Embaralhador, UnscramblingDropsCharactersOutsideTheSubstitutes)
{
    const QString scrambled = EncryptSTR(u"ABCD"_s, 11);
    // A blank is no substitute: dropped, and the parity of what follows shifts.
    const QString withBlank = scrambled.left(2) + u' ' + scrambled.mid(2);
    const QString back = DecryptSTR(withBlank, 11);
    EXPECT_TRUE(back.startsWith(u"AB"_s));
    EXPECT_NE(back, u"ABCD"_s);
    // Text scrambled with the other set is no error either, just other text.
    EXPECT_NE(DecryptSTR2(EncryptSTR(u"OPERADOR"_s, 11), 16), u"OPERADOR"_s);
}

// Searching a scrambled file compares a scrambled key with characters of a
// scrambled record: that only matches when the field starts at an odd position.
TEST_F(Embaralhador, KeyMatchesARecordFieldOnlyAtAnOddStart)
{
    const QString key = u"MARIA"_s;
    const QString scrambledKey = EncryptSTR(key, 11);
    const QString oddStart = EncryptSTR(u"12" + key, 11); // field at position 3
    const QString evenStart = EncryptSTR(u"1" + key, 11); // field at position 2
    EXPECT_EQ(oddStart.mid(2, 5), scrambledKey);
    EXPECT_NE(evenStart.mid(1, 5), scrambledKey);
}

TEST(EmbaralhadorSemTabelas, UnassignedTablesDropEverything)
{
    // The process starts with empty tables; a caller that forgot to assign them
    // gets an empty text rather than a crash.
    const QString saved = pTabelaSn2, savedOdd = pSenhaImp2, savedEven = pSenhaPar2;
    pTabelaSn2.clear();
    pSenhaImp2.clear();
    pSenhaPar2.clear();
    EXPECT_EQ(EncryptSTR2(u"abc"_s, 16), QString());
    EXPECT_EQ(DecryptSTR2(u"abc"_s, 16), QString());
    pTabelaSn2 = saved;
    pSenhaImp2 = savedOdd;
    pSenhaPar2 = savedEven;
}

// The configuration set cannot keep a character outside its plain alphabet: the
// save refuses such a database password, naming what it cannot keep and what it can.
TEST_F(Embaralhador, DatabasePasswordOutsideTheConfigurationAlphabetIsRefused)
{
    const struct
    {
        const char *senha;
        QString recusados; // empty: accepted
    } cases[] = {
        { "Senha Forte 2026", {} },
        { "usu.rio-01/loja@matriz_2", {} },
        { "ÇÃO2026", {} },
        { "", {} },
        { "senha!", u"\"!\""_s },
        { "a#b#c!", u"\"#\" \"!\""_s },
        { "coração", u"\"ç\" \"ã\""_s },
        { "tab\tsenha", u"\"\t\""_s },
    };
    for (const auto &c : cases) {
        const QString senha = QString::fromUtf8(c.senha);
        SCOPED_TRACE(c.senha);
        const QString recusa = RecusaSenhaBanco(senha);
        if (c.recusados.isEmpty()) {
            EXPECT_EQ(recusa, QString());
            EXPECT_EQ(DecryptSTR2(EncryptSTR2(senha, 16), 16), senha) << "what is accepted is kept";
            continue;
        }
        EXPECT_EQ(recusa,
            u"A Senha do Banco de Dados não pode conter "_s + c.recusados
                + u".\nCaracteres permitidos: A-Z Ç Ã 0-9 espaço . - / @ _ a-z\nNada foi gravado."_s);
        EXPECT_NE(DecryptSTR2(EncryptSTR2(senha, 16), 16), senha) << "what is refused would be lost";
    }
}
