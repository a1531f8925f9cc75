#pragma once
// The issuer's digital certificate (a PKCS#12 file and its password): the
// client certificate of the web services and the key that signs the events.
// Neither the password nor the key is ever written to a message or a log.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace nfe {

struct CertificadoDigital {
    QSslKey chave;
    QSslCertificate certificado;
    QList<QSslCertificate> cadeia;
    QString falha;   // empty when read
};

CertificadoDigital lerCertificadoPkcs12(const QString& arquivo, const QString& senha);

// The enveloped XML signature (RSA-SHA1, SHA-1 digest, inclusive C14N) of
// the element with the attribute Id="`id`" (letters and digits), whose canonical form (the
// namespace declaration it inherits written on it, no declaration, empty
// elements as start and end tags, texts escaped as canonical XML) is
// `canonico`. Returns the Signature element to place after it, or empty with
// `falha` set.
QByteArray assinarElementoXml(const QByteArray& canonico, const QString& id, const CertificadoDigital& cert,
                              QString* falha);

// A text node escaped as canonical XML writes it (&, <, > and carriage
// returns); the same bytes are a sound text node of any XML.
QByteArray escaparTextoXml(const QString& texto);

} // namespace nfe
