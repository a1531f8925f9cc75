#pragma once
// The settings of the NFC-e web service, in "NFCe.ini" of the installation
// folder (a file of this program's own):
//
//   [Certificado]
//   ; the issuer's certificate as a PKCS#12 file (relative names are taken
//   ; from the installation folder) and its password, scrambled as the
//   ; values of ConfSQL.ini are
//   Arquivo=certificado.pfx
//   Senha=
//   ; PEM authorities trusted besides the system's (empty: the system's only)
//   Autoridades=
//   ; seconds each request may take: a whole number, taken within 1 to
//   ; 300; a value that is no whole number ("2a", "0x10") keeps 30
//   TempoLimite=30
//   [Producao]
//   ; the services' addresses per authoriser code: <code>.Autorizacao,
//   ; <code>.Consulta and <code>.Evento (the event reception of the
//   ; correction letter); "SVC-AN" is used when ambienteNFe is 3
//   SVRS.Autorizacao=
//   SVRS.Consulta=
//   SVRS.Evento=
//   [Homologacao]
//   SVRS.Autorizacao=
//   SVRS.Consulta=
//   SVRS.Evento=
//
// No address has a default: a missing one is reported when a note is sent.

#include "platform/nfe/EnvioNFCe.h"

#include <QString>

// The proxy comes from the shift (Configuracao.PROXY as "host" or
// "host:port", port 8080 by default, and its user and password). A text after
// the last ":" that is no port (a whole number from 1 to 65535) leaves the
// whole text as the host: the connection fails naming it.
nfe::ConfiguracaoEnvio lerConfiguracaoNFCe(const QString& caminhoIni, const QString& pastaInstalacao,
                                           const QString& proxyNFe, const QString& proxyUsuario,
                                           const QString& proxySenha);
