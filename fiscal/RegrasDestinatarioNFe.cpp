/*
 * Decides what the recipient form allows, as functions that keep no state between calls: the
 * answer depends on the arguments alone. Launch type and nature travel as plain integers matching
 * positions in the lists built here, so reordering a list changes what the numeric tests mean. A
 * type leads to a nature through naturezaDoTipo, and the pair then drives the fields, the
 * financial boxes and the discount. On confirmation, recusaAntesDaPessoa runs first, then the
 * person is loaded, then recusaDepoisDaPessoa checks the rest; each returns the first refusal
 * found, or one with passo Nenhum.
 */
#include "fiscal/RegrasDestinatarioNFe.h"

#include "core/PerfilInstalacao.h"
#include "fiscal/item/ContextoItem.h"

namespace {

// Type 4 is left out although it also needs source documents, because habilitarOuNaoFinanceiro
// gives pre-sales both boxes ticked.
bool tipoDeDocumento(int tipo) { return tipo == 0 || tipo == 1 || tipo == 3; }

} // namespace

bool flagDesabilitaFatura(const PerfilFormDestinatario& perfil) { return perfil.faturaImpressa; }

namespace regras_destinatario {

// Only the first caption varies; the position of each entry is the launch type, so F5 is 0 and F12
// is 6.
QStringList itensTipoLancamento(bool primeiroComNFCe) {
    return {primeiroComNFCe ? QStringLiteral("F5 Cupom Fiscal / NFC-e") : QStringLiteral("F5 Cupom Fiscal"),
            QStringLiteral("F6 Pedido (Produtos)"),
            QStringLiteral("F7 Natureza da Operação"),
            QStringLiteral("F8 Pedido (Serviços)"),
            QStringLiteral("F9 Pré-Venda/OS (Produt.)"),
            QStringLiteral("F11 Serviço"),
            QStringLiteral("F12 OS (Serviços)")};
}

// The position is the nature code used by the tests below: "Complementar" is 8 and "Nota de
// Serviços" is 10.
QStringList itensNatureza() {
    return {QStringLiteral("Nota de Venda"),
            QStringLiteral("Entrada Devolução de Clientes"),
            QStringLiteral("Saída Devolução p/ Fornecedores"),
            QStringLiteral("Saída p/ Simples Remessa"),
            QStringLiteral("Saída p/ Conserto"),
            QStringLiteral("Saída p/ Demonstração"),
            QStringLiteral("Outras Saídas"),
            QStringLiteral("Saída p/ Transferência"),
            QStringLiteral("Complementar"),
            QStringLiteral("Nota de Entrada"),
            QStringLiteral("Nota de Serviços"),
            QStringLiteral("Nota de Ajuste")};
}

// Here position and code part ways at the end: the fifth entry sits at index 4 but carries code 9,
// so the index can't serve as the code.
QStringList itensIndicadorPresenca() {
    return {QStringLiteral("0 - Não se aplica (por exemplo, Nota Fiscal complementar ou de ajuste)"),
            QStringLiteral("1 - Operação presencial"),
            QStringLiteral("2 - Operação não presencial, pela Internet"),
            QStringLiteral("3 - Operação não presencial, Teleatendimento"),
            QStringLiteral("9 - Operação não presencial, outros")};
}

// Positions 0 to 3 are the freight types that rotuloFrete labels and perguntarFreteZero tests.
QStringList itensFrete() {
    return {QStringLiteral("Emitente"), QStringLiteral("Destinatário"), QStringLiteral("Terceiros"),
            QStringLiteral("Sem frete")};
}

bool tipoDeServico(int tipo) { return tipo == 3 || tipo == 5 || tipo == 6; }

// The 10 is the position of "Nota de Serviços" in itensNatureza and must move with it.
int naturezaDoTipo(int tipo) { return tipoDeServico(tipo) ? 10 : 0; }

QString legendaSaida(int tipo) {
    return tipo == 2 || tipo == 5 ? QStringLiteral("[F4] Sair") : QStringLiteral("[F4] Cancelar");
}

// Uses the same test as legendaSaida; change both together, or the button's caption and its hint
// will disagree.
QString dicaSaida(int tipo) {
    return tipo == 2 || tipo == 5 ? QStringLiteral("Fechar a tela") : QStringLiteral("Fechar a tela, e cancelar tudo");
}

bool podeAlterarVendedor(int tipo, const PerfilFormDestinatario& perfil) {
    return perfil.vendedorSempreLivre || tipo == 2 || tipo == 5;
}

// Types 2 and 5, and -1, open the field only through the nature, for the two kinds of return.
bool lancamentoHabilitado(int tipo, int natureza) {
    return tipo == 0 || tipo == 1 || tipo == 3 || tipo == 4 || tipo == 6 || natureza == 1 || natureza == 2;
}

// An imported XML note opens the button whatever the type and nature; otherwise only type 2 with a
// nature that requires a reference does.
bool referenciaHabilitada(int tipo, int natureza, bool notaImportadaDoXml) {
    return notaImportadaDoXml || (tipo == 2 && (natureza == 1 || natureza == 2 || natureza == 8));
}

bool referenciaObrigatoria(int natureza) { return natureza == 1 || natureza == 2 || natureza == 8; }

bool stHabilitado(int natureza) { return natureza == 2 || natureza == 6 || natureza == 9; }
bool camposImpostoHabilitados(int natureza) { return natureza > 0; }
bool editarHabilitado(int natureza) { return natureza > 0; }
bool editarMarcado(int natureza) { return natureza == 8; }

QStringList papeisDaNatureza(int natureza) {
    switch (natureza) {
    case 2:
        // The load accepts only suppliers ("F") for a return to a supplier:
        // sundry suppliers are not offered.
        return {QStringLiteral("F")};
    case 4:
    case 9: return {QStringLiteral("D"), QStringLiteral("F")};
    case 7: return {QStringLiteral("I")};
    case 3:
    case 5:
    case 6:
    case 8:
    case 11:
        return {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("F"), QStringLiteral("P"),
                QStringLiteral("T"), QStringLiteral("U"), QStringLiteral("I")};
    // Natures 0, 1 and 10, and -1 while none is chosen, search among customers only.
    default: return {QStringLiteral("C")};
    }
}

// Looser than papeisDaNatureza for several natures: nature 0 searches only "C" but refuses just
// "F" and "T", so a "U" typed by code passes. The stored role is trimmed and upper-cased first, so
// "f " counts as "F".
bool papelAceito(int natureza, const QString& ser) {
    const QString s = ser.trimmed().toUpper();
    switch (natureza) {
    case 0: return s != QLatin1String("F") && s != QLatin1String("T");
    case 1: return s == QLatin1String("C");
    case 2: return s == QLatin1String("F");
    case 7: return s == QLatin1String("I");
    default: return true;
    }
}

QString cadastradoComo(const QString& ser) {
    const QString s = ser.trimmed().toUpper();
    if (s == QLatin1String("C")) return QStringLiteral("CLIENTE");
    if (s == QLatin1String("F")) return QStringLiteral("FORNECEDOR e ou FABRICANTE");
    if (s == QLatin1String("U")) return QStringLiteral("FUNCIONARIO");
    if (s == QLatin1String("T")) return QStringLiteral("CARTÃO");
    if (s == QLatin1String("P")) return QStringLiteral("TRANSPORTADOR");
    if (s == QLatin1String("I")) return QStringLiteral("FILIAL");
    return {};
}

QString formatarCnpjCpf(const QString& documento) {
    // The mask is laid on the digits alone: a document another program
    // stored with its own mask or with blanks between the groups
    // ("529.982.247-25", "529 982 247 25") is the same CPF. Anything but
    // digits, blanks and the mask's own signs (a foreign document, letters)
    // is shown as stored.
    QString d;
    for (const QChar c : documento) {
        // isDigit also accepts digits of other scripts, so the limit of 128 keeps just 0 to 9; any
        // other digit falls to the next test and the document is returned as stored.
        if (c.isDigit() && c.unicode() < 128)
            d += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-'))
            return documento;
    }
    // Length alone chooses the mask; check digits are not verified. Fourteen digits split as 2, 3,
    // 3, 4 and 2.
    if (d.size() == 14)
        return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') +
               d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
    // Eleven digits split as 3, 3, 3 and 2: "529 982 247 25" was reduced to 52998224725 and comes
    // out as 529.982.247-25.
    if (d.size() == 11)
        return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') +
               d.mid(9, 2);
    // Returns the stored text, not the collected digits, so a short number keeps its own blanks
    // and signs.
    return documento;
}

Financeiro habilitarOuNaoFinanceiro(int tipo, int natureza, const PerfilFormDestinatario& perfil,
                                    const Financeiro& antes) {
    // Starting from the earlier state matters because some branches set only one half of a box;
    // the other half must survive. In the braces below, the first value is enabled and the second
    // is ticked.
    Financeiro f = antes;
    if (tipoDeDocumento(tipo)) {
        if (perfil.financeiroLivreNoPedido) {
            f.duplicata = {true, false};
            f.fatura = {true, false};
        } else {
            f.duplicata = {false, false};
            f.fatura.habilitada = true;
            // On types 0 and 1, with the profile's switch off, neither assignment runs and the
            // invoice box keeps the tick it had; type 3 clears it.
            if (flagDesabilitaFatura(perfil))
                f.fatura.marcada = true;
            else if (tipo == 3)
                f.fatura.marcada = false;
        }
    } else if ((tipo == 2 && (natureza == 0 || natureza == 9)) || tipo == 4 || tipo == 5 || tipo == 6) {
        // Types 4, 5 and 6 are settled here before the nature is looked at: type 4 with nature 1
        // still gets both boxes ticked, while type 2 with nature 1 goes on to the next branch and
        // loses both.
        f.duplicata = {true, true};
        f.fatura = {true, true};
    } else if (natureza == 1 || natureza == 2 || natureza == 4 || natureza == 7 || natureza == 8 || natureza == 11) {
        f.duplicata = {false, false};
        f.fatura = {false, false};
    } else {
        // Reached by type 2 with natures 3, 5, 6 and 10, for instance. The invoice box is unticked
        // but stays enabled or disabled as before.
        f.duplicata = {true, false};
        f.fatura.marcada = false;
    }
    // Runs last so it overrides the ticks set by every branch above; it leaves the boxes enabled
    // or disabled as they are.
    if (perfil.semFinanceiroNaNota) {
        f.duplicata.marcada = false;
        f.fatura.marcada = false;
    }
    return f;
}

bool descontoHabilitado(int tipo, int natureza, const QString& tipoAtividade, const PerfilFormDestinatario& perfil,
                        bool premioSemDesconto) {
    bool habilitado;
    // Activity "A" opens the discount on types 1 and 3, which the last branch closes, and ignores
    // descontoNaPrevenda. For other activities, that profile switch opens type 4 before the nature
    // is tested, so even nature 8 passes.
    if (tipoAtividade.trimmed().compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
        habilitado = !(tipo == 0 || tipo == 4 || natureza == 8);
    else if (tipo == 4 && perfil.descontoNaPrevenda)
        habilitado = true;
    else
        habilitado = !(tipo == 0 || tipo == 1 || tipo == 3 || tipo == 4 || natureza == 8);
    // The prize can only close the field, never open it.
    return habilitado && !premioSemDesconto;
}

int codigoDoVendedor(const QString& texto) {
    // The last bar is used because the name itself may contain one: "Ana | Loja | 12" gives 12.
    // Text without a bar, or with something other than an integer after it, gives 0.
    const int barra = static_cast<int>(texto.lastIndexOf(QLatin1Char('|')));
    if (barra < 0) return 0;
    bool ok = false;
    const int codigo = texto.mid(barra + 1).trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

RecusaConfirmacao recusaAntesDaPessoa(const EntradaConfirmacao& e) {
    const QString atencao = QStringLiteral("Atenção");
    if (e.tipo < 0)
        return {PassoRecusado::TipoLancamento,
                QStringLiteral("Para confirmar, é necessário selecionar um tipo de lançamento!"), atencao, false};
    if (e.codigoDestinatario.trimmed().isEmpty())
        return {PassoRecusado::Destinatario, QStringLiteral("Para confirmar, é necessário selecionar um destinatário!"),
                atencao, false};
    // Codes of zero or below are refused too, which covers the 0 codigoDoVendedor returns for text
    // it can't read.
    if (!e.vendedorSelecionado || codigoDoVendedor(e.vendedor) <= 0)
        return {PassoRecusado::Vendedor,
                QStringLiteral("Para confirmar, é necessário selecionar um vendedor ou responsável, que esteja "
                               "cadastrado no sistema!"),
                atencao, false};
    return {};
}

RecusaConfirmacao recusaDepoisDaPessoa(const EntradaConfirmacao& e) {
    const QString atencao = QStringLiteral("Atenção");
    // Comes first because the later checks make no sense for a person whose data was read only in
    // part.
    if (!e.destinatarioLido)
        return {PassoRecusado::Leitura,
                QStringLiteral("Os dados do destinatário não puderam ser lidos por completo. Motivo: ") +
                    e.motivoLeitura,
                atencao, false};
    if (e.tipo == 0 && e.cupons <= 0)
        return {PassoRecusado::Documentos,
                QStringLiteral("Este tipo de lançamento só é válido quando pelo menos um cupom fiscal estiver "
                               "selecionado."),
                atencao, false};
    if ((e.tipo == 1 || e.tipo == 3) && e.pedidos <= 0)
        return {PassoRecusado::Documentos,
                QStringLiteral("Este tipo de lançamento só é válido quando pelo menos um pedido ou O.S. estiver "
                               "selecionado."),
                atencao, false};
    if (e.tipo == 4 && e.prevendas <= 0)
        return {PassoRecusado::Documentos,
                QStringLiteral("Este tipo de lançamento só é válido quando pelo menos uma prevenda estiver "
                               "selecionado."),
                atencao, false};
    // The one refusal shown as information, under its own title. It depends on the nature alone,
    // not on the type.
    if (referenciaObrigatoria(e.natureza) && e.referencias <= 0)
        return {PassoRecusado::Referencias,
                QStringLiteral("É obrigatório fazer o referenciamento para as notas de Devolução e Complementar!"),
                QStringLiteral("Aviso"), true};
    return {};
}

bool perguntarFreteZero(const EntradaConfirmacao& e) {
    // Since freteDoCampo turns negative or unreadable text into zero, such input asks as well.
    return e.tipoFrete != 3 && e.valorFrete.eZero();
}

Currency freteDoCampo(const QString& texto) {
    const Currency valor = despesaDoCampo(texto);
    return valor > Currency() ? valor : Currency();
}

bool destinatarioPorCarregar(const std::optional<QString>& codigoCarregado, const QString& codigoDoCampo) {
    if (!codigoCarregado) return true;
    bool okCarregado = false, okCampo = false;
    const int carregado = codigoCarregado->trimmed().toInt(&okCarregado);
    const int campo = codigoDoCampo.trimmed().toInt(&okCampo);
    // Codes compare as numbers, so "007" and "7" are the same person. If either isn't an integer,
    // equality can't be shown and the person is loaded again.
    return !okCarregado || !okCampo || carregado != campo;
}

QString rotuloFrete(int tipoFrete) {
    switch (tipoFrete) {
    case 0: return QStringLiteral("Frete Emitente");
    case 1: return QStringLiteral("Frete Destinat");
    case 2: return QStringLiteral("Frete Terceir");
    default: return QStringLiteral("(Sem Frete)");
    }
}

} // namespace regras_destinatario
