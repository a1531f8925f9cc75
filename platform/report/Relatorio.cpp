#include "platform/report/Relatorio.h"

#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/CodigoBarras.h"
#include "platform/report/Desenho.h"

#include <QFontMetricsF>

#include <cmath>

namespace rel {

double mmParaPixels(double mm) { return mm / 25.4 * 96.0; }

// --- bands -------------------------------------------------------------------------

Controle& Banda::adicionar(TipoControle tipo, const QString& nome, const QRectF& ret) {
    Controle c;
    c.tipo = tipo;
    c.nome = nome;
    c.ret = ret;
    controles.append(std::move(c));
    return controles.last();
}

Controle& Banda::rotulo(const QString& nome, const QRectF& ret, const QString& texto) {
    Controle& c = adicionar(TipoControle::Rotulo, nome, ret);
    c.texto = texto;
    return c;
}

Controle& Banda::memo(const QString& nome, const QRectF& ret, const QString& texto, bool cresce) {
    Controle& c = adicionar(TipoControle::Memo, nome, ret);
    c.texto = texto;
    c.cresce = cresce;
    return c;
}

Controle& Banda::campo(const QString& nome, const QRectF& ret, const QString& campo, const QString& mascara) {
    Controle& c = adicionar(TipoControle::Campo, nome, ret);
    c.campo = campo;
    c.mascara = mascara;
    return c;
}

Controle& Banda::sistema(const QString& nome, const QRectF& ret, InfoSistema info, const QString& prefixo) {
    Controle& c = adicionar(TipoControle::Sistema, nome, ret);
    c.info = info;
    c.texto = prefixo;
    return c;
}

Controle& Banda::imagem(const QString& nome, const QRectF& ret, const QImage& imagem) {
    Controle& c = adicionar(TipoControle::Imagem, nome, ret);
    c.imagem = imagem;
    return c;
}

Controle& Banda::linha(const QString& nome, const QRectF& ret) { return adicionar(TipoControle::Linha, nome, ret); }

Controle& Banda::moldura(const QString& nome, const QRectF& ret) {
    Controle& c = adicionar(TipoControle::Moldura, nome, ret);
    c.moldura = true;
    return c;
}

Controle& Banda::codigoBarras(const QString& nome, const QRectF& ret, Simbologia s, const QString& dados) {
    Controle& c = adicionar(TipoControle::CodigoBarras, nome, ret);
    c.simbologia = s;
    c.texto = dados;
    c.transparente = false;
    return c;
}

int Dados::indice(const QString& campo) const {
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).compare(campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// --- pages ---------------------------------------------------------------------------

QList<const Item*> Pagina::de(const QString& nome) const {
    QList<const Item*> r;
    for (const Item& i : itens)
        if (i.nome == nome) r << &i;
    return r;
}

QStringList Pagina::textos() const {
    QStringList r;
    for (const Item& i : itens)
        if (!i.texto.isEmpty() && i.tipo != TipoControle::CodigoBarras) r << i.texto;
    return r;
}

const Item* Documento::item(const QString& nome) const {
    for (const Pagina& p : paginas)
        for (const Item& i : p.itens)
            if (i.nome == nome) return &i;
    return nullptr;
}

QStringList Documento::textos(const QString& nome) const {
    QStringList r;
    for (const Pagina& p : paginas)
        for (const Item& i : p.itens)
            if (i.nome == nome) r << i.texto;
    return r;
}

// --- numbers -------------------------------------------------------------------------

QString formatarNumeroPadrao(double valor, const QString& mascara) {
    if (!std::isfinite(valor)) return {};
    if (mascara.isEmpty()) {
        QString t = QString::number(valor, 'g', 15);
        return t.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    const qsizetype ponto = mascara.indexOf(QLatin1Char('.'));
    int casas = 0;
    if (ponto >= 0)
        for (qsizetype i = ponto + 1; i < mascara.size() && (mascara[i] == u'0' || mascara[i] == u'#'); ++i) ++casas;
    const bool milhares = mascara.left(ponto < 0 ? mascara.size() : ponto).contains(QLatin1Char(','));
    // Halves away from zero on the decimal text of the value (1,005 -> 1,01).
    return decimal::arredondarDouble(valor, casas, milhares);
}

// --- formulas ------------------------------------------------------------------------

namespace {

// Recursive descent over: soma := termo (('+'|'-') termo)*; termo := fator
// (('*'|'/') fator)*; fator := número | campo | Sum(soma) | (soma) | -fator.
class Formula {
public:
    Formula(const QString& texto, std::function<double(const QString&)> campo,
            std::function<double(const QString&)> soma)
        : t_(texto), campo_(std::move(campo)), soma_(std::move(soma)) {}

    double avaliar() {
        const double v = somaExpr();
        pular();
        if (i_ < t_.size()) erro();
        return v;
    }

private:
    void pular() {
        while (i_ < t_.size() && t_[i_].isSpace()) ++i_;
    }
    [[noreturn]] void erro() const {
        throw Excecao(QStringLiteral("Expressão inválida no relatório: ") + t_);
    }
    double somaExpr() {
        double v = termo();
        for (;;) {
            pular();
            if (i_ < t_.size() && t_[i_] == u'+') {
                ++i_;
                v += termo();
            } else if (i_ < t_.size() && t_[i_] == u'-') {
                ++i_;
                v -= termo();
            } else {
                return v;
            }
        }
    }
    double termo() {
        double v = fator();
        for (;;) {
            pular();
            if (i_ < t_.size() && t_[i_] == u'*') {
                ++i_;
                v *= fator();
            } else if (i_ < t_.size() && t_[i_] == u'/') {
                ++i_;
                const double d = fator();
                v = d == 0 ? 0 : v / d;
            } else {
                return v;
            }
        }
    }
    double fator() {
        pular();
        if (i_ >= t_.size()) erro();
        const QChar c = t_[i_];
        if (c == u'-') {
            ++i_;
            return -fator();
        }
        if (c == u'(') {
            ++i_;
            const double v = somaExpr();
            pular();
            if (i_ >= t_.size() || t_[i_] != u')') erro();
            ++i_;
            return v;
        }
        if (c.isDigit()) {
            const qsizetype inicio = i_;
            while (i_ < t_.size() && (t_[i_].isDigit() || t_[i_] == u'.')) ++i_;
            return t_.mid(inicio, i_ - inicio).toDouble();
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype inicio = i_;
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_')) ++i_;
            const QString nome = t_.mid(inicio, i_ - inicio);
            pular();
            if (i_ < t_.size() && t_[i_] == u'(') {
                if (nome.compare(QLatin1String("Sum"), Qt::CaseInsensitive) != 0) erro();
                ++i_;
                int profundidade = 1;
                const qsizetype dentro = i_;
                while (i_ < t_.size() && profundidade > 0) {
                    if (t_[i_] == u'(') ++profundidade;
                    if (t_[i_] == u')') --profundidade;
                    ++i_;
                }
                if (profundidade != 0) erro();
                return soma_(t_.mid(dentro, i_ - dentro - 1));
            }
            return campo_(nome);
        }
        erro();
    }

    QString t_;
    qsizetype i_ = 0;
    std::function<double(const QString&)> campo_;
    std::function<double(const QString&)> soma_;
};

bool ehFormula(const QString& campo) {
    for (QChar c : campo)
        if (!(c.isLetterOrNumber() || c == u'_')) return true;
    return false;
}

double numeroDe(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed();
        bool ok = false;
        double d = t.toDouble(&ok);
        if (!ok) d = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}

}  // namespace

// --- the report ----------------------------------------------------------------------

Relatorio::Relatorio() : formatarNumero(formatarNumeroPadrao) {}
Relatorio::~Relatorio() = default;

Banda& Relatorio::adicionarBanda(TipoBanda tipo, double altura, const QString& nome) {
    Banda b;
    b.tipo = tipo;
    b.altura = altura;
    b.nome = nome;
    bandas.append(std::move(b));
    return bandas.last();
}

Banda& Relatorio::banda(const QString& nome) {
    for (Banda& b : bandas)
        if (b.nome == nome) return b;
    throw Excecao(QStringLiteral("Banda inexistente no relatório: ") + nome);
}

Controle& Relatorio::controle(const QString& nome) {
    for (Banda& b : bandas)
        for (Controle& c : b.controles)
            if (c.nome == nome) return c;
    throw Excecao(QStringLiteral("Controle inexistente no relatório: ") + nome);
}

bool Relatorio::temControle(const QString& nome) const {
    for (const Banda& b : bandas)
        for (const Controle& c : b.controles)
            if (c.nome == nome) return true;
    return false;
}

QVariant Relatorio::valor(const QString& campo) const {
    const int i = dados.indice(campo);
    if (i < 0 || linha_ < 0 || linha_ >= dados.linhas.size()) return {};
    const QVariantList& l = dados.linhas.at(linha_);
    return i < l.size() ? l.at(i) : QVariant();
}

double Relatorio::avaliar(const QString& formula) const {
    auto campo = [this](const QString& nome) {
        if (dados.indice(nome) < 0) throw Excecao(QStringLiteral("Campo inexistente no relatório: ") + nome);
        return numeroDe(valor(nome));
    };
    auto soma = [this](const QString& dentro) {
        auto* eu = const_cast<Relatorio*>(this);
        const int atual = linha_;
        double total = 0;
        for (int l = 0; l <= atual && l < dados.linhas.size(); ++l) {
            eu->linha_ = l;
            try {
                total += avaliar(dentro);
            } catch (...) {
                eu->linha_ = atual;
                throw;
            }
        }
        eu->linha_ = atual;
        return total;
    };
    return Formula(formula, campo, soma).avaliar();
}

QString Relatorio::textoDoValor(const QVariant& v, const QString& mascara) const {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return formatarNumero(v.toDouble(), mascara);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default: return v.toString();
    }
}

QString Relatorio::textoDoControle(const Controle& c) const {
    switch (c.tipo) {
    case TipoControle::Campo:
        if (ehFormula(c.campo)) return formatarNumero(avaliar(c.campo), c.mascara);
        if (dados.indice(c.campo) < 0) throw Excecao(QStringLiteral("Campo inexistente no relatório: ") + c.campo);
        return textoDoValor(valor(c.campo), c.mascara);
    case TipoControle::Sistema:
        switch (c.info) {
        case InfoSistema::DataImpressao: return c.texto + dataImpressao.toString(QStringLiteral("dd/MM/yyyy"));
        case InfoSistema::HoraImpressao: return c.texto + dataImpressao.toString(QStringLiteral("hh:mm:ss"));
        case InfoSistema::NumeroPagina: return c.texto;   // the number is put in when the page is known
        }
        return c.texto;
    case TipoControle::Imagem:
    case TipoControle::Linha:
    case TipoControle::Moldura: return {};
    default: return c.texto;
    }
}

struct Relatorio::Estado {
    Documento doc;
    double largura = 0;        // page, pixels
    double altura = 0;
    double esquerda = 0;       // content box
    double topo = 0;
    double fundo = 0;          // bottom of the content, above the footers
    double y = 0;
    double inicioConteudo = 0; // y below the page headers (and title) of the page
    bool emPagina = false;
};

void Relatorio::novaPagina(Estado& e) {
    if (e.emPagina) fecharPagina(e);
    e.doc.paginas.append(Pagina());
    e.emPagina = true;
    e.y = e.topo;
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::CabecalhoPagina) imprimirBanda(e, b);
    if (e.doc.paginas.size() == 1)
        for (Banda& b : bandas)
            if (b.tipo == TipoBanda::Titulo) imprimirBanda(e, b);
    e.inicioConteudo = e.y;
}

void Relatorio::fecharPagina(Estado& e) {
    double alturaRodape = 0;
    for (const Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina && b.visivel) alturaRodape += b.altura;
    e.y = e.fundo;
    e.fundo += alturaRodape;   // footers go below the content limit
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina) imprimirBanda(e, b);
    e.fundo -= alturaRodape;
    e.emPagina = false;
}

void Relatorio::imprimirBanda(Estado& e, Banda& b) {
    if (!b.visivel) return;
    bool imprimir = true;
    if (b.antesDeImprimir) b.antesDeImprimir(b, imprimir);
    if (!imprimir || !b.visivel) return;

    // The band's items at y 0, grown where a memo asks for it.
    struct Pendente {
        Item item;
        const Controle* controle;
    };
    QList<Pendente> itens;
    double altura = b.altura;
    for (const Controle& c : b.controles) {
        if (!c.visivel) continue;
        QString texto = textoDoControle(c);
        bool imprimirControle = true;
        if (c.antesDeImprimir) c.antesDeImprimir(texto, imprimirControle);
        if (!imprimirControle) continue;
        if (!c.ajustar && c.tipo != TipoControle::Memo) texto = cortarNaLargura(texto, c.fonte, c.ret.width());
        Item it;
        it.tipo = c.tipo;
        it.nome = c.nome;
        it.banda = b.nome;
        it.ret = c.ret;
        it.texto = texto;
        it.fonte = c.fonte;
        it.alinhamento = c.alinhamento;
        it.quebraLinhas = c.tipo == TipoControle::Memo;
        it.moldura = c.moldura;
        it.bordas = c.bordas;
        it.transparente = c.transparente;
        it.imagem = c.imagem;
        if (c.tipo == TipoControle::CodigoBarras) it.barras = barrasCode128(texto, c.simbologia, QRectF(QPointF(0, 0), c.ret.size()));
        if (c.tipo == TipoControle::Memo && c.cresce) {
            const double precisa = alturaDoTexto(texto, c.fonte, c.ret.width());
            if (precisa > c.ret.height()) it.ret.setHeight(precisa);
        }
        itens.append({it, &c});
    }
    // A grown memo pushes down the band's bottom and every control that lies
    // below it.
    for (qsizetype a = 0; a < itens.size(); ++a) {
        const Pendente memo = itens.at(a);
        const double extra = memo.item.ret.height() - memo.controle->ret.height();
        if (memo.item.tipo != TipoControle::Memo || extra <= 0) continue;
        altura += extra;
        for (qsizetype k = 0; k < itens.size(); ++k)
            if (k != a && itens[k].controle->ret.top() >= memo.controle->ret.bottom())
                itens[k].item.ret.translate(0, extra);
    }

    // A detail or summary that does not fit goes to the next page.
    const bool quebraPermitida = b.tipo == TipoBanda::Detalhe || b.tipo == TipoBanda::Sumario;
    if (quebraPermitida && e.y + altura > e.fundo && e.y > e.inicioConteudo) novaPagina(e);

    const int numeroPagina = static_cast<int>(e.doc.paginas.size());
    Pagina& pagina = e.doc.paginas.last();
    const QRectF caixa(e.esquerda, e.y, e.largura - e.esquerda - mmParaPixels(margemDireitaMm), altura);
    if (b.bordaSuperior) {
        Item borda;
        borda.tipo = TipoControle::Linha;
        borda.banda = b.nome;
        borda.ret = QRectF(caixa.left(), caixa.top(), caixa.width(), 0);
        pagina.itens << borda;
    }
    for (Pendente& p : itens) {
        p.item.ret.translate(e.esquerda, e.y);
        if (p.item.tipo == TipoControle::Sistema && p.controle->info == InfoSistema::NumeroPagina)
            p.item.texto += QString::number(numeroPagina);
        if (p.item.tipo == TipoControle::CodigoBarras)
            for (QRectF& barra : p.item.barras) barra.translate(p.item.ret.topLeft());
        pagina.itens << p.item;
    }
    if (b.bordaInferior) {
        Item borda;
        borda.tipo = TipoControle::Linha;
        borda.banda = b.nome;
        borda.ret = QRectF(caixa.left(), caixa.bottom(), caixa.width(), 0);
        pagina.itens << borda;
    }
    e.y += altura;
    for (const Pendente& p : itens)
        if (p.controle->depoisDeImprimir) p.controle->depoisDeImprimir(p.item.texto);
}

Documento Relatorio::gerar() {
    if (dataImpressao.isNull()) dataImpressao = QDateTime::currentDateTime();
    Estado e;
    e.doc.titulo = titulo;
    e.doc.papelMm = papelMm;
    e.largura = mmParaPixels(papelMm.width());
    e.altura = mmParaPixels(papelMm.height());
    e.esquerda = mmParaPixels(margemEsquerdaMm);
    e.topo = mmParaPixels(margemSuperiorMm);
    double alturaRodape = 0;
    for (const Banda& b : bandas)
        if (b.tipo == TipoBanda::RodapePagina && b.visivel) alturaRodape += b.altura;
    e.fundo = e.altura - mmParaPixels(margemInferiorMm) - alturaRodape;

    linha_ = dados.linhas.isEmpty() ? -1 : 0;
    novaPagina(e);
    for (int l = 0; l < dados.linhas.size(); ++l) {
        linha_ = l;
        for (Banda& b : bandas)
            if (b.tipo == TipoBanda::Detalhe) imprimirBanda(e, b);
    }
    linha_ = dados.linhas.isEmpty() ? -1 : static_cast<int>(dados.linhas.size()) - 1;
    for (Banda& b : bandas)
        if (b.tipo == TipoBanda::Sumario) imprimirBanda(e, b);
    fecharPagina(e);
    return e.doc;
}

} // namespace rel
