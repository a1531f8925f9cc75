#pragma once
// The rules of the NF-e recipient form that need no window: what the launch
// type (RgTipo) and the operation nature (CbxNatureza) switch on and off on
// the form and on the NF-e tab, which persons each nature accepts, the
// financial boxes, the discount field on closing, and the confirmation's
// refusals in their order. The form (sale/nfe/FrmDestinatario.h) applies them.
//
// Launch types: 0 coupon, 1 order, 2 nature of operation, 3 service order,
// 4 pre-sale, 5 service note, 6 work order; -1 none chosen.
// Natures: 0 "Nota de Venda" ... 11 "Nota de Ajuste"; -1 none chosen.

#include "core/PerfilInstalacao.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QStringList>

#include <optional>

// The installation switches the rules follow are PerfilInstalacao::formDestinatario.

// True on the profiles whose invoice is always printed (the form ticks
// "Imprimir Fatura" on types 0, 1 and 3).
bool flagDesabilitaFatura(const PerfilFormDestinatario& perfil);

// --- launch types and natures ------------------------------------------------------

namespace regras_destinatario {

QStringList itensTipoLancamento(bool primeiroComNFCe);
QStringList itensNatureza();
QStringList itensIndicadorPresenca();
QStringList itensFrete();

// Types 3, 5 and 6 are service notes.
bool tipoDeServico(int tipo);
// The nature a type change selects: 10 for service notes, 0 otherwise.
int naturezaDoTipo(int tipo);
// "[F4] Cancelar" (the exit drops the sale) or "[F4] Sair", and its hint.
QString legendaSaida(int tipo);
QString dicaSaida(int tipo);
// The seller combo may be changed: types 2 and 5, or always on the profile.
bool podeAlterarVendedor(int tipo, const PerfilFormDestinatario& perfil);
// The source document field (EdtLancto) is open.
bool lancamentoHabilitado(int tipo, int natureza);
// The Reference button.
bool referenciaHabilitada(int tipo, int natureza, bool notaImportadaDoXml);
// Natures needing a referenced document before the confirmation.
bool referenciaObrigatoria(int natureza);
// The ST box, the tax fields of the NF-e tab and "Editar".
bool stHabilitado(int natureza);
bool camposImpostoHabilitados(int natureza);
bool editarHabilitado(int natureza);
bool editarMarcado(int natureza);

// The roles the person search offers for the nature, as one text of quoted
// codes ('C','D'); the binding happens in the search itself.
QStringList papeisDaNatureza(int natureza);
// Whether the loading accepts a person of that role for the nature.
bool papelAceito(int natureza, const QString& ser);
// "Cadastrado como:" of a role; empty for the others.
QString cadastradoComo(const QString& ser);
// The document's digits masked: 14 as NN.NNN.NNN/NNNN-NN, 11 as
// NNN.NNN.NNN-NN, whatever blanks or mask signs it was stored with; other
// counts, and any other character (letters of a foreign document), as stored.
QString formatarCnpjCpf(const QString& documento);

// --- the financial boxes ---------------------------------------------------------------

struct EstadoCaixa {
    bool habilitada = false;
    bool marcada = false;
};
struct Financeiro {
    EstadoCaixa duplicata;  // "Gerar Financeiro"
    EstadoCaixa fatura;     // "Imprimir Fatura"
};
// The boxes after the switch, from their state before it (a box the rule
// leaves unchanged keeps it).
Financeiro habilitarOuNaoFinanceiro(int tipo, int natureza, const PerfilFormDestinatario& perfil,
                                    const Financeiro& antes);

// The discount field of the NF-e tab on closing. premioSemDesconto: a
// loyalty prize applied that has no product, or whose kind is "%".
bool descontoHabilitado(int tipo, int natureza, const QString& tipoAtividade, const PerfilFormDestinatario& perfil,
                        bool premioSemDesconto);

// --- the confirmation --------------------------------------------------------------------

struct EntradaConfirmacao {
    int tipo = -1;
    int natureza = -1;
    QString codigoDestinatario;  // EdtCdDestinatario
    QString vendedor;            // CbxVendedor text: "name | code"
    bool vendedorSelecionado = false;
    int cupons = 0;
    int pedidos = 0;
    int prevendas = 0;
    int referencias = 0;
    int tipoFrete = 3;           // 3 "Sem frete"
    Currency valorFrete;         // EdtVlFrete read as the note's freight (freteDoCampo)
    bool destinatarioLido = true;   // the person's fields were all read
    QString motivoLeitura;          // why not, when not
};

enum class PassoRecusado { Nenhum, TipoLancamento, Destinatario, Vendedor, Leitura, Documentos, Referencias };

struct RecusaConfirmacao {
    PassoRecusado passo = PassoRecusado::Nenhum;
    QString mensagem;
    QString titulo;
    bool informacao = false;   // information box (else a warning)
};

// Steps 2 to 4 (before the person is loaded): type, recipient, seller.
RecusaConfirmacao recusaAntesDaPessoa(const EntradaConfirmacao& e);
// Steps after the person is loaded: the read, the source documents, the
// references.
RecusaConfirmacao recusaDepoisDaPessoa(const EntradaConfirmacao& e);
// The freight of zero with a freight type asks first.
bool perguntarFreteZero(const EntradaConfirmacao& e);
// The typed freight as the note carries it: at the cent, rounded on the
// typed digits with halves away from zero (10,005 is 10,01; 0,004 is none);
// a negative value, an empty field or a text that is no number is no
// freight (0,00).
Currency freteDoCampo(const QString& texto);
// Whether the person the code field names is still to be loaded: none is
// loaded, or the one loaded has another code (the field retyped and [F2]
// pressed without leaving it).
bool destinatarioPorCarregar(const std::optional<QString>& codigoCarregado, const QString& codigoDoCampo);
// The seller code after the combo's bar, 0 when there is none.
int codigoDoVendedor(const QString& texto);

// "Frete Emitente", "Frete Destinat", "Frete Terceir" or "(Sem Frete)".
QString rotuloFrete(int tipoFrete);

} // namespace regras_destinatario
