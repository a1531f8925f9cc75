#pragma once
// The customer register's rules and store, without a window: the record as
// the form holds it, its checks, the insert and alteration roads (one
// transaction each), the history of the fiscal identification for the EFD
// (PESSOA_ALT_SPED), the deletion with its refusals, and the single-field
// rules of the form (due days, amounts, documents, loyalty card, map).

#include "platform/db/OperacaoUnica.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Conexao;
class Query;
}
class TLinhaCliente;

// The maintenance contract of a customer (installations that keep them).
struct TContratoCliente {
    QString numero;                // dsContrato, up to 10
    QDate inicio;
    QDate fim;
    int visitas = 0;
    int status = -1;               // 0 "Sem Contrato" ... 5 "Cancelado"; -1 none
    int nrObjeto = 0;              // the equipment
    QString equipamentos;          // details, up to 100
    int ramais = 0;
    QString outros;                // up to 100
    int cdTecnico = 0;
};

// The customer's stored rows as the register read them when it showed the
// record: every column by its lower-case name, as the engine gave it. An
// alteration writes each column only where the row still holds what is
// here, so another till's change since then is never overwritten.
struct TLidoCliente {
    using Linha = QHash<QString, QVariant>;
    bool lido = false;
    int cdPessoa = 0;
    Linha pessoa;
    Linha cliente;
    std::optional<Linha> endereco;   // empty: no row
    // How many of the customer's address rows equal `endereco` in every
    // column the register writes (older programs stored some twice); the
    // alteration writes them all, as read.
    int enderecosIguais = 0;
    std::optional<Linha> fisica;
    std::optional<Linha> juridica;
};

struct TRegistroCliente {
    // Pessoa
    int cdPessoa = 0;
    QString nome;
    bool juridica = false;         // Existir "J"
    bool ativo = true;
    QDate dtCadastro;
    QString formaRecebimento;
    QString memo;
    QString homePage;
    QString email;
    QString emailNFe;
    double comissao = 0;
    bool naoContribuinte = false;  // dsIndIEDest
    // Cliente
    int cdTipo = 0;
    QString regraVencimento = QStringLiteral("I");   // dsPublicoPrivado: "I", "2", "3", "4"
    int diaVencimento = 0;
    int diaVencimento2 = 0;
    Currency limiteCredito;
    int cdRegiao = 0;
    int cdVendedor = 0;
    bool restricao = false;
    QString motivo;
    bool atacado = false;
    bool somenteAVista = false;
    QString localizacao;
    QString observacaoPrevenda;
    double descontoVista = 0;
    double descontoPrazo = 0;
    QString nrCartao;
    QString inscricaoMunicipal;
    bool isento = false;
    QString cdMatriz;              // empty: none
    bool faturaUnica = false;
    bool naoEmiteBoleto = false;
    bool podeExcluir = true;       // dsExcluir not "N"
    std::optional<TContratoCliente> contrato;   // written only when present
    // Endereco
    QString logradouro;
    QString numero;
    QString complemento;
    QString bairro;
    QString cep;
    QString cidade;
    QString cdMunicipio;
    QString uf;
    // P_Fisica
    QString cpf;
    QString identidade;
    QDate nascimento;
    QString apelido;               // dsNaturalidade
    QString inscricaoProdutor;
    // P_Juridica
    QString cnpj;
    QString inscricaoEstadual;
    QString razaoSocial;
    QString contato;
    QString telefoneContato;
    QString ramalContato;
    // The first telephone of a new customer (empty: none).
    QString telefone;
    QString ramal;
    QString tipoTelefone;
    // A customer whose CPF/CNPJ no other customer had when the form looked
    // (so the operator was not asked about it): the inclusion or the
    // alteration looks again under the numbering lock of Pessoa and stores
    // nothing while another till's customer has it by then.
    bool documentoSemOutro = false;
    // What the alteration rests on (clienteDaLinha fills it).
    TLidoCliente lido;
};

// Who stores and when: the business date and the operator's code.
struct TCarimboCadastro {
    QDate dataNegocio;
    QString usuario;
};

// --- reading -------------------------------------------------------------------

// The record of the customer of a row of the list, read again from the
// database (the list may be older), completed with its P_Fisica or
// P_Juridica row (empty fields when that row is missing), with the stored
// rows it rests on (`lido`, read first: a change after it refuses the
// alteration, never the other way round).
TRegistroCliente clienteDaLinha(db::Conexao& conexao, const TLinhaCliente& linha, bool contratos);
// The highest customer code plus one, for display (the store takes it again).
int proximoCodigoCliente(db::Conexao& conexao);

// --- checks ------------------------------------------------------------------------

// A CPF (11 digits) or CNPJ (14 digits) typed: empty when accepted (blank, or
// the check digits right), else the message. A number of the wrong length
// gets the same message as wrong digits.
QString conferirDocumento(bool juridica, const QString& numero);
// Another customer with this CPF/CNPJ: "code - name", empty when none or when
// the text holds no digit.
QString outroClienteComDocumento(db::Conexao& conexao, int cdPessoa, bool juridica, const QString& numero);
// The question asked for such a customer.
QString perguntaDocumentoDuplicado(bool juridica, const QString& outro);
// The refusal of an inclusion whose CPF/CNPJ another till gave to `outro`
// ("code - name") after the form looked.
QString mensagemDocumentoDeOutroCaixa(bool juridica, const QString& outro);

// --- store ---------------------------------------------------------------------------

// Inserts the customer (Pessoa, P_Fisica or P_Juridica, Cliente, Endereco and
// the first telephone) in one transaction and returns its code: the highest
// customer and telephone codes plus one, taken under the numbering locks held
// to the commit, so two tills never draw the same. Rolls back and throws on
// any failure.
int inserirCliente(db::Conexao& conexao, const TRegistroCliente& cliente, const TCarimboCadastro& carimbo);

// The inclusion as one write of its own key: `operacao` (made once by the
// form and kept for every retry of the same record until it is settled)
// commits with the rows and names the new code, so that a COMMIT whose
// answer is lost is settled by the key, and a retry of an inclusion that
// took stores nothing again and answers the code it got.
struct TInclusaoCliente {
    enum class Situacao { Gravada, NaoGravada, EmDuvida };
    Situacao situacao = Situacao::NaoGravada;
    int codigo = 0;              // Gravada: the customer's code
    bool deOutraTentativa = false;   // Gravada by an earlier attempt whose answer was lost
};
TInclusaoCliente incluirCliente(db::Conexao& conexao, const TRegistroCliente& cliente, const TCarimboCadastro& carimbo,
                                db::Operacao& operacao);
// The same for any inclusion of the register (a customer, a telephone):
// `inserir` writes the rows in the open transaction, calls `registrar` with
// the new code once it has it (the key's row names it) and answers the code.
// `operacao` is made of `tipo` when empty.
using RegistrarInclusao = std::function<void(int codigo)>;
TInclusaoCliente incluirUmaVez(db::Conexao& conexao, db::Operacao& operacao, const QString& tipo,
                               const std::function<int(const RegistrarInclusao& registrar)>& inserir);

// The nine values of the EFD participant register, positions 1 to 9: name,
// CNPJ, CPF, state registration, municipality code, street, number,
// complement, district.
using TVetorSped = std::array<QString, 9>;
TVetorSped vetorSped(const TRegistroCliente& c);
// The field number of a position (0-based) in PESSOA_ALT_SPED; empty for the
// state registration, which is never recorded.
QString campoSped(int posicao);

// Stores an alteration in one transaction: Pessoa, Cliente, Endereco and the
// current kind's document row (P_Fisica or P_Juridica) written, each column
// only where it still holds what `cliente.lido` read (a row missing then is
// inserted only while still missing), the other kind's row deleted only as
// it was read, and the change log written. A row another till changed since
// the read: Excecao(mensagemClienteMudou) and nothing stored. Rolls back and
// throws on any failure.
void alterarCliente(db::Conexao& conexao, const TRegistroCliente& cliente, const TVetorSped& antes,
                    const TCarimboCadastro& carimbo);
// The same as one keyed write (incluirUmaVez, the code being the
// customer's): a COMMIT whose answer is lost is settled by the key, and a
// retry with the same `operacao` of an alteration that took writes nothing
// again (never told as changed by another till). Throws as above.
TInclusaoCliente alterarCliente(db::Conexao& conexao, const TRegistroCliente& cliente, const TVetorSped& antes,
                                const TCarimboCadastro& carimbo, db::Operacao& operacao);
// The operator's message when another till changed the customer since the
// record was read.
QString mensagemClienteMudou(int cdPessoa);
// The change log inside the caller's transaction: for each recorded field
// whose value changed and was not blank, one row per customer, business date
// and field holding the value from before the day's first change (a later
// change the same day leaves the row as it is).
void gravarSped(db::Query& q, int cdPessoa, const TVetorSped& antes, const TVetorSped& depois, const QDate& data);

// What stops or questions a deletion.
struct TImpedimentosExclusao {
    bool lancamentos = false;      // any Lancto of the customer
    bool equipamentos = false;     // any Objeto
    int prevendasAbertas = 0;      // pre-sales without equipment not yet launched
    // A pre-sale of the customer loaded on a till (its in-use mark set):
    // what the operator is told; empty when none is.
    QString mensagemPrevendaEmUso;
    // The deletion found more open pre-sales than the operator accepted
    // (another till made one since the question): how many there are now;
    // 0 when not.
    int prevendasNovas = 0;
};
// What the operator is told when `prevendasNovas` stops a deletion.
QString mensagemPrevendasNovas(int prevendas);
TImpedimentosExclusao impedimentosExclusao(db::Conexao& conexao, int cdPessoa);
// Deletes the customer with its pre-sales without equipment, documents,
// address, telephones, change log and Cliente row, in one transaction, unless
// a launch or an equipment of it exists by then: the look before the
// operator's questions is made again inside the transaction, under a lock
// that waits for the stores of launches and equipment still running and
// keeps new ones out until the commit (SQLite: the write lock of BEGIN
// IMMEDIATE). The customer's row is taken first (travarClienteParaExclusao):
// a store of another till already past its look at the customer ends first,
// and a later one finds the customer gone. A pre-sale a till has loaded (its
// in-use mark set, before or during the deletion) is never deleted: it stops
// the deletion. Answers what it found; nothing is deleted when `lancamentos`
// or `equipamentos` is set, `mensagemPrevendaEmUso` is not empty or
// `prevendasNovas` is set. `prevendasAceitas`: how many open pre-sales
// (prevendasAbertas) the operator agreed to delete with the customer; more
// found by the deletion stop it (none given: they all go, nothing was asked).
TImpedimentosExclusao excluirCliente(db::Conexao& conexao, int cdPessoa,
                                     std::optional<int> prevendasAceitas = std::nullopt);
// The same as one keyed write (incluirUmaVez, the reference being the
// customer's code): a COMMIT whose answer is lost is settled by the key, and
// a retry with the same `operacao` of a deletion that took deletes nothing
// and is told as stored. `impedimentos` gets what stopped it (then nothing
// is stored, the key neither). Throws as above.
TInclusaoCliente excluirCliente(db::Conexao& conexao, int cdPessoa, db::Operacao& operacao,
                                TImpedimentosExclusao& impedimentos, std::optional<int> prevendasAceitas);

// --- single-field rules of the form --------------------------------------------------------

// An amount edit left: "0,00" for a blank text, else the value with two
// decimals and the decimal comma, rounded on the typed digits (halves away
// from zero); nullopt when the text is not a number as valorDoTexto reads it.
std::optional<QString> normalizarValor(const QString& texto);
// An amount as the fields and the customer list write it ("1.234,565",
// "2500,5"), read on its exact decimal; zero for a blank text or one that is
// not a number (the fields are checked with normalizarValor when left).
Currency valorDoTexto(const QString& texto);
// A date typed as dd/mm/yyyy: accepted when blank (no digit typed) or a
// real day; anything else (31/02, month 13, a year cut short) would be
// stored as no date.
bool dataDigitadaAceita(const QString& texto);
// The due-day check on leaving one of the two day fields. regra is the item
// of the due-date rule (0 to 3); `segundo` tells which field was left. Empty
// when accepted, else the message (and the focus goes back to that field).
QString conferirDiaVencimento(int regra, bool editando, bool segundo, const QString& dia1, const QString& dia2);
// The loyalty card number: the customer code followed by its modulo-11
// digit. Throws Excecao when the code is not a number or the card would not
// fit its 7 characters.
QString numeroCartaoFidelidade(const QString& codigo);
inline constexpr int TAMANHO_CARTAO_FIDELIDADE = 7;
// The web map's search of an address (the address percent-encoded).
QUrl urlDoMapa(const QString& endereco);
// The address a map shows: street, number, city and state of the stored row.
QString enderecoDoMapa(const TLinhaCliente& linha);
