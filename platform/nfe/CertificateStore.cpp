/*
 * Keeps certificates as PKCS#12 files in one folder, with imports re-encrypted under a random
 * passphrase that lies beside them. An import opens the source file, makes sure of the folder,
 * then gets or creates the passphrase and writes the new file, in that order. Listing and finding
 * only read the passphrase and try it on each file before an empty password. Nothing is cached:
 * each call reads the folder again, so files added or removed between calls are noticed.
 */
#include "platform/nfe/CertificateStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include "platform/nfe/Falhas.h"
#include "platform/nfe/NFeException.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SaveFile.h"

namespace nfe {

namespace {

constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Its name matches neither pattern of pkcs12Files, so the passphrase is not taken for a
// certificate.
const QString kPassphraseFile = QStringLiteral(".armazem");

bool readFile(const QString &path, QByteArray &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

// A return before the commit leaves a file already at `path` as it was, because QSaveFile writes
// to a temporary file until then.
bool writeOwnerOnly(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Restricted before the first byte goes in; set again by path after the commit, and that
    // second result decides success.
    f.setPermissions(kOwnerFile);
    if (f.write(data) != data.size())
        return false;
    return rtl::commitSaveFile(f) && QFile::setPermissions(path, kOwnerFile);
}

QStringList pkcs12Files(const QString &folder)
{
    return QDir(folder).entryList(
        { QStringLiteral("*.pfx"), QStringLiteral("*.p12") }, QDir::Files, QDir::Name);
}

} // namespace

CertificateStore::CertificateStore(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
}

QString CertificateStore::defaultFolder()
{
    // The folder the configuration reader creates beside the programs' other data.
    return rtl::programFolder() + QStringLiteral("Certificados");
}

bool CertificateStore::ensureFolder() const
{
    if (!QDir().mkpath(m_folder))
        return false;
    // Also applied to a folder that already existed, since mkpath succeeds on it. The owner needs
    // the execute bit to reach the files inside.
    return QFile::setPermissions(m_folder, kOwnerDir);
}

// A blank file counts as missing. Without `create` the result is then empty, and callers go on
// with an empty password. An existing passphrase is reused because the files already imported open
// only with it.
QByteArray CertificateStore::storePassphrase(bool create) const
{
    const QString path = m_folder + u'/' + kPassphraseFile;
    QByteArray pass;
    if (readFile(path, pass) && !pass.trimmed().isEmpty())
        return pass.trimmed();
    if (!create)
        return {};
    // 32 random bytes become 44 base64 characters, none of them white space, so the trimming on
    // reading cannot change the passphrase.
    QByteArray random(32, '\0');
    for (auto &c : random)
        c = char(QRandomGenerator::system()->bounded(256));
    pass = random.toBase64();
    if (!writeOwnerOnly(path, pass))
        throw EACBrNFeException(
            QStringLiteral("Não foi possível gravar no repositório de certificados ") + m_folder);
    return pass;
}

QList<CertificadoInfo> CertificateStore::list() const
{
    QList<CertificadoInfo> result;
    const QByteArray pass = storePassphrase(false);
    for (const QString &name : pkcs12Files(m_folder)) {
        QByteArray data;
        if (!readFile(m_folder + u'/' + name, data))
            continue;
        Certificado c;
        // The second attempt runs only when the first fails; a file that opens with neither is
        // left out of the list without an error.
        if (Certificado::tryPkcs12(data, pass, c) == Certificado::Leitura::Ok
            || Certificado::tryPkcs12(data, QByteArray(), c) == Certificado::Leitura::Ok)
            result.append(c.info());
    }
    return result;
}

Certificado CertificateStore::find(const QString &serial) const
{
    const QString wanted = normalizarNumeroSerie(serial);
    if (wanted.isEmpty())
        throw EACBrNFeException(falhas::certificadoSemNumeroSerie());
    const QByteArray pass = storePassphrase(false);
    // The file an import wrote is named after the serial; look there first.
    QStringList names = pkcs12Files(m_folder);
    // Only the order changes, no file is dropped: for "1A2B", "1a2b.pfx" moves ahead of
    // "0001.pfx", and the stable sort keeps name order within both groups.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return a.startsWith(wanted, Qt::CaseInsensitive) && !b.startsWith(wanted, Qt::CaseInsensitive);
    });
    for (const QString &name : names) {
        QByteArray data;
        if (!readFile(m_folder + u'/' + name, data))
            continue;
        Certificado c;
        if (Certificado::tryPkcs12(data, pass, c) != Certificado::Leitura::Ok
            && Certificado::tryPkcs12(data, QByteArray(), c) != Certificado::Leitura::Ok)
            continue;
        // The serial read from the certificate decides, not the file name, so a renamed file is
        // still found.
        if (c.info().numeroSerie == wanted)
            return c;
    }
    throw EACBrNFeException(falhas::certificadoForaDoRepositorio(serial.trimmed(), m_folder));
}

CertificadoInfo CertificateStore::importPkcs12(const QString &file, const PasswordPrompt &askPassword)
{
    QByteArray data;
    if (!readFile(file, data))
        throw EACBrNFeException(QStringLiteral("Não foi possível ler o arquivo do certificado ") + file);
    Certificado c;
    // The prompt appears only when the file is a PKCS#12 that refuses an empty password; invalid
    // data fails without asking.
    Certificado::Leitura r = Certificado::tryPkcs12(data, QByteArray(), c);
    if (r == Certificado::Leitura::SenhaIncorreta) {
        // A missing callback counts as a cancel.
        const std::optional<QByteArray> password = askPassword ? askPassword() : std::nullopt;
        if (!password)
            throw EACBrNFeException(QStringLiteral("Importação do certificado cancelada"));
        r = Certificado::tryPkcs12(data, *password, c);
    }
    if (r == Certificado::Leitura::SenhaIncorreta)
        throw EACBrNFeException(QStringLiteral("Senha do Certificado Digital incorreta"));
    if (r != Certificado::Leitura::Ok)
        throw EACBrNFeException(
            QStringLiteral("Arquivo do Certificado Digital inválido (PKCS#12 esperado): ") + file);

    // The folder must exist before storePassphrase(true) writes its file there.
    if (!ensureFolder())
        throw EACBrNFeException(
            QStringLiteral("Não foi possível criar o repositório de certificados ") + m_folder);
    const CertificadoInfo info = c.info();
    // Importing the same serial again gives the same path and so replaces the earlier file.
    const QString target = m_folder + u'/' + info.numeroSerie + QStringLiteral(".pfx");
    // storePassphrase throws its own error when the passphrase cannot be saved, so no certificate
    // is written under a lost one.
    if (!writeOwnerOnly(target, c.toPkcs12(storePassphrase(true))))
        throw EACBrNFeException(QStringLiteral("Não foi possível gravar o certificado em ") + target);
    return info;
}

} // namespace nfe
