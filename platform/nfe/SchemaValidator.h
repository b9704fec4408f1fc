#pragma once

#include <QByteArray>
#include <QString>

#include "platform/nfe/Configuracoes.h"

namespace nfe {

// Validation against SEFAZ's XSD package in a schema folder (PathSchemas).
class SchemaValidator final
{
public:
    explicit SchemaValidator(const QString &schemaFolder);

    // Schema file of each message the component checks.
    static QString arquivoNFe() { return QStringLiteral("nfe_v4.00.xsd"); }
    static QString arquivoEnviNFe() { return QStringLiteral("enviNFe_v4.00.xsd"); }
    static QString arquivoEventoCancelamento() { return QStringLiteral("eventoCancNFe_v1.00.xsd"); }
    static QString arquivoEnvEventoCancelamento() { return QStringLiteral("envEventoCancNFe_v1.00.xsd"); }
    static QString arquivoInutilizacao() { return QStringLiteral("inutNFe_v4.00.xsd"); }

    // True when the schema file is there (without it the check is skipped).
    bool disponivel(const QString &schemaFile) const;

    // "" when the document is valid or the schema file is absent; otherwise a text
    // that contains "Schema" and names the element that failed. A schema file that
    // exists but cannot be read is reported the same way.
    QString validar(const QByteArray &xml, const QString &schemaFile) const;

private:
    QString m_folder;
};

// The check against the schema folder of the settings (pastaSchemas): the
// text of validar, or raised as EACBrNFeException.
QString validarSchema(const TConfiguracoes &configuracoes, const QByteArray &xml, const QString &schemaFile);
void validarOuLevantar(const TConfiguracoes &configuracoes, const QByteArray &xml, const QString &schemaFile);

} // namespace nfe
