#pragma once
// The rules of a sale's recipient that need no window: the CPF/CNPJ check,
// the look-ups of the NFC-e identification and of the person search, the
// builder of the recipient record and the installation switches they read.
//
// Every look-up runs on the connection given (callers pass DModulo->Conexao),
// binds each value it is given and opens no transaction. A look-up that finds
// no row answers empty, 0 or false. Database errors go on as db::ErroBanco.

#include "core/NotaEletronica.h"
#include "core/PerfilInstalacao.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Conexao;
}

// The installation switches these rules follow are PerfilInstalacao::destinatario.

// --- CPF / CNPJ -------------------------------------------------------------------

// The text as typed must be a number above zero (only digits: dots, dashes or
// blanks make it unreadable) of 11 characters whose last two are the CPF check
// digits of the first 9, or of 14 characters with the CNPJ check digits of the
// first 12. Anything else is false.
bool ValidaCpfCnpj(const QString& texto);

// --- look-ups ------------------------------------------------------------------------

// The default consumer: the active customer of lowest code whose upper-cased
// name contains "CONSUMIDOR"; code -1 and an empty name when there is none.
// Vertical bars are removed from the name.
struct ConsumidorPadrao {
    int codigo = -1;
    QString nome;
};
ConsumidorPadrao buscarConsumidorPadrao(db::Conexao& conexao);

// Retail price for the customer: false only when Cliente.dsAtacado is "S".
bool getTipoPreco(db::Conexao& conexao, int codigoCliente);

// The seller to preselect for a person: with no pre-sale number typed, the
// customer's default seller (Cliente.cdPessoa_1); with one, the seller of
// that pre-sale (Orcamento.cdPessoa). 0 when there is none or the texts are
// not numbers.
int getCodigoVendedor(db::Conexao& conexao, const QString& codigoPessoa, const QString& numeroPrevenda = {});

// Pessoa.dsIndIEDest read as an integer, 0 when empty or without a row.
int retornarIndIEDest(db::Conexao& conexao, int codigoPessoa);
// Cliente.cdPessoa_1, 0 without a row.
int retornarVendedorDoCliente(db::Conexao& conexao, int codigoCliente);
// TpCliente.nmTipo of the customer's type, empty without one.
QString retornarTipoCliente(db::Conexao& conexao, int codigoCliente);
// Pessoa.dsEmailNfe, empty without a row.
QString retornarEmailNfe(db::Conexao& conexao, int codigoPessoa);
// The memo of a pre-sale (not a service order); empty when the number is
// blank, not a number or has no memo.
QString retornarMemoPrevenda(db::Conexao& conexao, const QString& numeroPrevenda);
// The seller's name upper-cased without vertical bars; false without a row.
bool retornarNomeVendedor(db::Conexao& conexao, int codigoVendedor, QString& nome);

// The customer's data shown by the NFC-e identification. Only persons with a
// Cliente row are found.
struct DadosClienteNFCe {
    bool encontrado = false;
    QString nome;
    QString cgc;        // CPF of an individual, CNPJ of a company, as stored
    QString endereco;   // "street, number. district, city - UF."
    QString uf;
    bool atacado = false;
};
DadosClienteNFCe buscarDadosClienteNFCe(db::Conexao& conexao, int codigoCliente);

// --- the recipient record ------------------------------------------------------------

// What the builder takes from the sale screen.
struct ContextoDestinatario {
    bool nfc = true;                   // sale tab: the document is an NFC-e
    bool notaImportadaDoXml = false;   // the name gets no code prefix
    QString vEstado;                   // the issuer's state
    QString ufNFe;                     // NF-e: the state shown on the recipient form
    QString ieNFe;                     // NF-e: the state registration shown on that form
    bool prevendaDigitada = false;     // a pre-sale number stands on the sale tab
    QString codigoOperador;
    PerfilDestinatario perfil;
};

struct DestinatarioMontado {
    std::unique_ptr<TDestinatario2G> dest;   // null when the person is missing
    bool isentoIcms = false;                 // NF-e: the customer is exempt from ICMS
};

// Builds the recipient of the person: CPF only for an individual with 11
// digits, the name "code-name" unless imported from an XML, UF, indicators
// and address, cut to the widths of the note: the CEP, the telephone and the
// state registration as their digits (a stored mask takes no digit's place),
// the municipality code as the recipient form checks it
// (codigoMunicipioGravado). An NF-e recipient with a state
// registration (its digits, at most 14) takes the person's dsIndIEDest: 1
// gives indIEDest "9" and indFinal 1, anything else "1" and indFinal 0;
// without one it is a final consumer without registration ("9", 1).
DestinatarioMontado montarDestinatario(db::Conexao& conexao, const ContextoDestinatario& contexto,
                                       int codigoDestinatario, const QString& cpfCnpj, const QString& destinatario,
                                       const QString& codigoVendedor, const QString& observacao);

// --- person search -------------------------------------------------------------------

// Search modes of the person search grid.
enum class ModoPesquisaPessoa { Codigo = 0, Nome = 1, CpfCnpj = 2, RazaoSocial = 3 };

struct PessoaPesquisada {
    QString Codigo;
    QString Nome;
    QString Razao;
    QString Cadastro;   // "CLIENTE", "FORNECEDOR DIVERSO", "FORNECEDOR", "Transportadora", "OUTROS"
    QString CPF_CNPJ;
    QString UF;
    QString Logradouro;
};

// The longest text of the person search (its field's size).
inline constexpr int TAMANHO_TEXTO_PESQUISA_PESSOA = 40;

// The active persons of the roles (one letter each: "C", "F"...) whose field
// of the mode starts with the text (upper-cased for the name modes);
// individuals and companies alike. An empty text lists them all. A text
// longer than TAMANHO_TEXTO_PESQUISA_PESSOA, or with a NUL character, is
// refused (Excecao) before any SQL.
std::vector<PessoaPesquisada> pesquisarPessoas(db::Conexao& conexao, const QStringList& papeis,
                                               ModoPesquisaPessoa modo, const QString& texto);
