#pragma once
#include <QString>
#include <QStringList>

// Per-installation variants of the rules, as named switches computed once
// (at login) from the installation profile code (vEmpresa, from
// Configuracao.Campo_19), the issuer's tax number (CNPJ_Emitente) and the
// installation's settings. A rule reads `if (perfil.x)`; a test sets the
// switch directly.
//
// The settings live in "Instalacao.ini" in the installation folder:
//
//   [Perfis]
//   ; installation profile codes, compared upper-cased and without trailing
//   ; blanks; several codes are separated by "," or ";"
//   AtacadoIgualVarejo=QUESKIL
//   ReferenciaInterna=TISPRUME
//
//   [Emissores]
//   ; issuer tax numbers (CNPJ or CPF), with or without punctuation (only the
//   ; digits are compared), separated by "," or ";"
//   BloquearConsultaProdutoNFC=
//   LiberarDescontoProdutosPromocao=
//   ReferenciaInterna=
//
// A missing file or key takes the default shown; a key present with an empty
// value means "none". The issuer lists are installation data and have no
// default entries.
struct ConfiguracaoPerfil {
    // [Perfis]
    QStringList perfisAtacadoIgualVarejo{QStringLiteral("QUESKIL")};  // AtacadoIgualVarejo
    QStringList perfisReferenciaInterna{QStringLiteral("TISPRUME")};  // ReferenciaInterna
    // [Emissores]
    QStringList emissoresBloquearConsultaProdutoNFC;       // BloquearConsultaProdutoNFC
    QStringList emissoresLiberarDescontoProdutosPromocao;  // LiberarDescontoProdutosPromocao
    QStringList emissoresReferenciaInterna;                // ReferenciaInterna
};

struct PerfilInstalacao {
    // The full product record takes its wholesale prices (vlAtacado,
    // vlAtacadoNovo) from the retail ones.
    bool atacadoIgualVarejo = false;
    // The "*" key of the sale tab's code field does not open the product list.
    bool bloquearConsultaProdutoNFC = false;
    // Products on promotion may be discounted.
    bool liberarDescontoProdutosPromocao = false;
    // Products are also looked up by their internal reference.
    bool procurarProdutoPelaReferenciaInterna = false;
};

inline constexpr const char* ARQUIVO_INSTALACAO = "Instalacao.ini";

// Reads the settings from the file (a missing file gives the defaults).
ConfiguracaoPerfil lerConfiguracaoPerfil(const QString& caminhoIni);
// Reads "Instalacao.ini" of the installation folder.
ConfiguracaoPerfil lerConfiguracaoPerfil();

PerfilInstalacao calcularPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente,
                                          const ConfiguracaoPerfil& configuracao);
// The same with the settings of the installation folder.
PerfilInstalacao carregarPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente);

// The profile code is one of the codes (upper-cased, trailing blanks ignored).
bool perfilNaLista(const QString& vEmpresa, const QStringList& perfis);
// The tax number's digits are those of one entry; a number without digits
// matches nothing.
bool documentoNaLista(const QString& documento, const QStringList& lista);
