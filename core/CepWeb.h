#pragma once
// Address of a postal code (CEP) from the public CEP web service.

#include <QString>

struct TEnderecoCep {
    QString UF;
    QString cidade;
    QString bairro;
    QString logradouro;
};

// Where the look-up goes. The proxy is tried only when the direct request
// fails, and only when a proxy host is set.
struct TConfigCep {
    QString urlServico = QStringLiteral("http://cep.republicavirtual.com.br/web_cep.php");
    QString proxyHost;              // empty: no retry through a proxy
    quint16 proxyPorta = 8080;
    QString proxyUsuario;           // basic authentication at the proxy
    QString proxySenha;             // never logged
    int tempoLimiteMs = 10000;      // for each of the two requests
};

// Fills `endereco` from the service's answer for `cep` (nothing happens for an
// empty CEP). The answer's letters come in upper case; its "+" (a blank in the
// service's encoding) are kept for the caller to replace; each value is read
// by its name. Any failure (no answer, an HTTP error, a CEP not found, an
// answer of another shape, a state that is not two letters) leaves
// `endereco` unchanged and shows nothing.
void buscarEnderecoPeloCep(const QString& cep, TEnderecoCep& endereco, const TConfigCep& config = {});

// The text with each escape "%XX" replaced, in upper case. The bytes it
// stands for (the escapes' and the other characters' own) are read as UTF-8
// when they make UTF-8 (a server that writes it: "%C3%A7" "Ç"), else as
// Latin-1, the service's own ("%E7" "Ç"); an escape whose code is not two
// hexadecimal digits is kept as it stands.
QString decodificarTextoEscapado(const QString& texto);

// The letter of one escape of three characters: the Latin-1 character of the
// hexadecimal code, in upper case ("%E7" "Ç", "%E3" "Ã", "%F4" "Ô", "%20" " ").
// An escape whose code is not two hexadecimal digits is kept as it stands.
QString decodificarCaractereEscapado(const QString& escape);
