#!/usr/bin/python3
"""The figures of the reference data sets, worked out independently of
nestanova-summary: the nested analysis of variance in exact rationals
(Python's fractions), square roots, logarithms and exponentials in 40-digit
decimals, the chi-square quantiles by bisection of the closed-form
distribution function for even degrees of freedom or of the regularised
incomplete gamma function for any, the F quantiles by bisection of the
regularised incomplete beta function, and the intervals of the sigmas by the
modified large-sample method as published. Nothing here calls or reads
nestanova.

    /usr/bin/python3 examples/validation/exact_figures.py [SET]

    /usr/bin/python3 examples/validation/exact_figures.py --arithmetic double [SET]

prints, for each set (or SET alone), its figure lines as its NAME.expected
holds them, for the set's arithmetic (single without --arithmetic). A figure is printed at the significant digits that a relative
error of `tolerance` (the arithmetic the set states: binary32 figures carry
about 6e-8, formulas rounded to binary32 a few times that) cannot change;
digits beyond those are not claimed.
"""
import csv
import sys
from decimal import Decimal, getcontext
from fractions import Fraction
from pathlib import Path

getcontext().prec = 40
HERE = Path(__file__).resolve().parent
PI = Decimal("3.141592653589793238462643383279502884197")


def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


def to_dec(x):
    return dec(x) if isinstance(x, Fraction) else Decimal(x)


def sqrt(q):
    return dec(q).sqrt()


def read_wide(path, decimal_comma=False, below_limit=None, thousands=None, missing=(), limit=None):
    """site -> samples -> values, a missing cell (empty, or one of `missing`)
    left out; below_limit: 'half' takes "<L" as L/2, and "ND" as limit/2;
    thousands: the separator of thousands, dropped."""
    text = path.read_text(encoding="utf-8")
    rows = list(csv.reader(text.splitlines(), delimiter=";" if decimal_comma else ","))
    header, sites = rows[0], []
    for row in rows[1:]:
        if not row:
            continue
        samples = {}
        for name, cell in zip(header[1:], row[1:]):
            cell = cell.strip()
            if not cell or cell in missing:
                continue
            if cell == "ND":
                assert below_limit == "half"
                samples.setdefault(int(name[1:name.index("A")]), []).append(Fraction(limit) / 2)
                continue
            if thousands:
                cell = cell.replace(thousands, "")
            sample = int(name[1:name.index("A")])
            if decimal_comma:
                cell = cell.replace(",", ".")
            if cell.startswith("<"):
                assert below_limit == "half"
                value = Fraction(cell[1:]) / 2
            else:
                value = Fraction(cell)
            samples.setdefault(sample, []).append(value)
        sites.append([samples[k] for k in sorted(samples)])
    return sites


def read_raw(path, design):
    sites_n, samples_n, analyses_n = design
    values = [Fraction(v) for v in path.read_text().split()]
    assert len(values) == sites_n * samples_n * analyses_n
    it = iter(values)
    return [[[next(it) for _ in range(analyses_n)] for _ in range(samples_n)] for _ in range(sites_n)]


def nested(sites):
    """The classical nested analysis for any replication, by the method of
    moments (expected mean squares of the unbalanced two-way nested
    classification), each difference below 0 counting as 0."""
    values = [x for site in sites for sample in site for x in sample]
    N = len(values)
    a = len(sites)
    B = sum(len(site) for site in sites)
    mean = sum(values) / N
    n_i = [sum(len(s) for s in site) for site in sites]
    site_mean = [sum(x for s in site for x in s) / n for site, n in zip(sites, n_i)]
    ss_g = sum(n * (m - mean) ** 2 for n, m in zip(n_i, site_mean))
    ss_s = sum(len(s) * (sum(s) / len(s) - m) ** 2 for site, m in zip(sites, site_mean) for s in site)
    ss_a = sum((x - sum(s) / len(s)) ** 2 for site in sites for s in site for x in s)
    df_g, df_s, df_a = a - 1, B - a, N - B
    sum_nij2_ni = sum(Fraction(len(s) ** 2, n) for site, n in zip(sites, n_i) for s in site)
    sum_nij2 = sum(len(s) ** 2 for site in sites for s in site)
    n0 = (N - sum_nij2_ni) / df_s
    n0p = (sum_nij2_ni - Fraction(sum_nij2, N)) / df_g
    n0pp = (N - Fraction(sum(n * n for n in n_i), N)) / df_g
    ms_g, ms_s, ms_a = ss_g / df_g, ss_s / df_s, ss_a / df_a
    var_a = ms_a
    var_s = max(ms_s - ms_a, Fraction(0)) / n0
    var_g = max(ms_g - ms_a - (n0p / n0) * (ms_s - ms_a), Fraction(0)) / n0pp
    total = var_g + var_s + var_a
    return dict(mean=mean, ss=(ss_g, ss_s, ss_a), df=(df_g, df_s, df_a), n0=(n0, n0p, n0pp),
                ms=(ms_g, ms_s, ms_a), var=(var_g, var_s, var_a), total=total)


def measurement_freedom(r):
    """Welch-Satterthwaite degrees of freedom of the measurement variance
    MSS/n0 + (1 - 1/n0) MSA, or MSA alone while MSS < MSA."""
    ms_g, ms_s, ms_a = r["ms"]
    _, df_s, df_a = r["df"]
    n0 = r["n0"][0]
    terms = [(1 / n0, ms_s, df_s), (1 - 1 / n0, ms_a, df_a)] if ms_s >= ms_a else [(Fraction(1), ms_a, df_a)]
    theta = sum(c * ms for c, ms, _ in terms)
    return theta ** 2 / sum((c * ms) ** 2 / df for c, ms, df in terms)


def chi2_cdf_even(x, nu):
    """P(X <= x) for chi-square with an even nu: 1 - e^(-x/2) sum_{j < nu/2} (x/2)^j / j!."""
    h = x / 2
    term, total = Decimal(1), Decimal(1)
    for j in range(1, nu // 2):
        term = term * h / j
        total += term
    return 1 - (-h).exp() * total


def chi2_quantile_even(p, nu):
    lo, hi = Decimal(0), Decimal(1000)
    for _ in range(200):
        mid = (lo + hi) / 2
        if chi2_cdf_even(mid, nu) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def normal_cdf(x):
    """Phi(x) by the Taylor series of erf in 40-digit decimals."""
    z = Decimal(x) / Decimal(2).sqrt()
    term, total, n = z, z, 0
    while abs(term) > Decimal("1e-45"):
        n += 1
        term = -term * z * z / n
        total += term / (2 * n + 1)
    return (1 + 2 / PI.sqrt() * total) / 2


def huber_scale_efficiency(k):
    """2 (E[z^2; |z| < k])^2 / Var(min(z^2, k^2)) for a standard normal z."""
    k = Decimal(k)
    phi = (-k * k / 2).exp() / (2 * PI).sqrt()
    inside = 2 * normal_cdf(k) - 1
    tail = 1 - inside
    m2 = inside - 2 * k * phi                       # E[z^2; |z| < k]
    m4 = 3 * inside - 2 * (k ** 3 + 3 * k) * phi   # E[z^4; |z| < k]
    beta = m2 + k * k * tail
    variance = m4 + k ** 4 * tail - beta * beta
    return 2 * m2 * m2 / variance


def bernoulli_even(count):
    """B_2, B_4, ... B_2count as fractions, by the Akiyama-Tanigawa algorithm."""
    a, out = [], []
    for m in range(2 * count + 1):
        a.append(Fraction(1, m + 1))
        for j in range(m, 0, -1):
            a[j - 1] = j * (a[j - 1] - a[j])
        if m >= 2 and m % 2 == 0:
            out.append(a[0])
    return out


BERNOULLI = bernoulli_even(20)


def ln_gamma(a):
    """ln Gamma(a) for a > 0 in 40-digit decimals: a shifted to 50 or more
    by Gamma(a) = Gamma(a + m) / (a (a + 1) ... (a + m - 1)), then Stirling's
    series to B_40, whose next term is below 1e-50 there."""
    z, shift = Decimal(a), Decimal(1)
    while z < 50:
        shift *= z
        z += 1
    total = (z - Decimal("0.5")) * z.ln() - z + (2 * PI).ln() / 2
    for k, b in enumerate(BERNOULLI, start=1):
        total += dec(b) / (2 * k * (2 * k - 1) * z ** (2 * k - 1))
    return total - shift.ln()


def continued_fraction(a_of, b_of, b0):
    """b0 + a1/(b1 + a2/(b2 + ...)) by the modified Lentz method."""
    tiny = Decimal("1e-80")
    f = b0 if b0 != 0 else tiny
    c, d = f, Decimal(0)
    for n in range(1, 100000):
        d = b_of(n) + a_of(n) * d
        d = 1 / (d if d != 0 else tiny)
        c = b_of(n) + a_of(n) / c
        c = c if c != 0 else tiny
        step = c * d
        f *= step
        if abs(step - 1) < Decimal("1e-38"):
            return f
    raise RuntimeError("continued fraction does not converge")


def gamma_p(a, x):
    """The regularised lower incomplete gamma function P(a, x): its series
    below x = a + 1, 1 - Q(a, x) by Legendre's continued fraction above."""
    a, x = Decimal(a), Decimal(x)
    if x <= 0:
        return Decimal(0)
    front = (a * x.ln() - x - ln_gamma(a)).exp()
    if x < a + 1:
        term = 1 / a
        total, n = term, 0
        while term > Decimal("1e-42") * total:
            n += 1
            term = term * x / (a + n)
            total += term
        return front * total
    # Q(a, x) = front / (x + 1 - a - 1 (1 - a) / (x + 3 - a - 2 (2 - a) / ...))
    cf = continued_fraction(lambda n: -n * (n - a), lambda n: x + 2 * n + 1 - a, x + 1 - a)
    return 1 - front / cf


def chi2_cdf(x, nu):
    """P(X <= x) for chi-square with any nu > 0: P(nu / 2, x / 2)."""
    return gamma_p(Decimal(nu) / 2, Decimal(x) / 2)


def beta_i(x, a, b):
    """The regularised incomplete beta function I_x(a, b) by its continued
    fraction, on the side of (a + 1) / (a + b + 2) where it converges fast."""
    x, a, b = Decimal(x), Decimal(a), Decimal(b)
    if x <= 0:
        return Decimal(0)
    if x >= 1:
        return Decimal(1)
    if x > (a + 1) / (a + b + 2):
        return 1 - beta_i(1 - x, b, a)
    front = (a * x.ln() + b * (1 - x).ln() - ln_gamma(a) - ln_gamma(b) + ln_gamma(a + b)).exp() / a

    def coefficient(n):
        m = n // 2
        if n % 2 == 0:
            return m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
        return -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1))

    # I = front / (1 + d1 / (1 + d2 / (1 + ...)))
    return front / continued_fraction(coefficient, lambda n: Decimal(1), Decimal(1))


def fisher_cdf(f, nu1, nu2):
    """P(F <= f) for F(nu1, nu2): I_{nu1 f / (nu1 f + nu2)}(nu1 / 2, nu2 / 2)."""
    f, nu1, nu2 = Decimal(f), Decimal(nu1), Decimal(nu2)
    return beta_i(nu1 * f / (nu1 * f + nu2), nu1 / 2, nu2 / 2)


def quantile(cdf, p):
    """The x > 0 of cdf(x) = p, by bisection in 40-digit decimals."""
    p = Decimal(p)
    lo, hi = Decimal(0), Decimal(1)
    while cdf(hi) < p:
        lo, hi = hi, 2 * hi
    while hi - lo > Decimal("1e-36") * hi:
        mid = (lo + hi) / 2
        if cdf(mid) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def chi2_quantile(p, nu):
    return quantile(lambda x: chi2_cdf(x, nu), p)


def fisher_quantile(p, nu1, nu2):
    return quantile(lambda f: fisher_cdf(f, nu1, nu2), p)


def self_check():
    """The quantiles against published table values (NIST/SEMATECH
    e-Handbook, 1.3.6.7.3 and 1.3.6.7.4) and against the closed form for
    even degrees of freedom; ln Gamma against Gamma(1/2) = sqrt(pi) and 9!."""
    assert abs(ln_gamma(Decimal("0.5")) - PI.sqrt().ln()) < Decimal("1e-35")
    assert abs(ln_gamma(10) - Decimal(362880).ln()) < Decimal("1e-35")
    for p, nu, table in (("0.975", 10, "20.483"), ("0.025", 10, "3.247"), ("0.95", 5, "11.070"), ("0.95", 1, "3.841")):
        assert format_sig(chi2_quantile(Decimal(p), nu), len(table) - 1) == table, (p, nu)
    for p, nu in (("0.975", 10), ("0.025", 6)):
        assert abs(chi2_quantile(Decimal(p), nu) - chi2_quantile_even(Decimal(p), nu)) < Decimal("1e-30")
    # With 1 degree of freedom P(X <= x) = 2 Phi(sqrt x) - 1, and with a
    # half-integer a, the series and the continued fraction meet at x = a + 1.
    for x in ("0.5", "3.841458820694124"):
        assert abs(chi2_cdf(Decimal(x), 1) - (2 * normal_cdf(Decimal(x).sqrt()) - 1)) < Decimal("1e-30")
    a = Decimal("3.5")
    assert abs(gamma_p(a, a + 1) - gamma_p(a, a + 1 - Decimal("1e-30"))) < Decimal("1e-29")
    for p, nu1, nu2, table in (("0.95", 5, 10, "3.326"), ("0.95", 10, 5, "4.735"), ("0.95", 1, 10, "4.965"),
                               ("0.99", 7, 8, "6.178")):
        assert format_sig(fisher_quantile(Decimal(p), nu1, nu2), 4) == table, (p, nu1, nu2)
    # F(1, 10) is the square of Student's t on 10 degrees of freedom.
    t = student_t_quantile_even(Decimal("0.95"), 10)
    assert abs(fisher_quantile(Decimal("0.95"), 1, 10) - t * t) < Decimal("1e-30")


def student_t_two_sided_even(t, nu):
    """P(|T| < t) for Student's t with an even nu, in closed form:
    sin(theta) (1 + 1/2 cos^2 + 1*3/(2*4) cos^4 + ... up to cos^(nu-2)),
    tan(theta) = t / sqrt(nu)."""
    t = Decimal(t)
    sin = t / (nu + t * t).sqrt()
    cos2 = Decimal(nu) / (nu + t * t)
    term, total = Decimal(1), Decimal(1)
    for j in range(1, nu // 2):
        term = term * cos2 * (2 * j - 1) / (2 * j)
        total += term
    return sin * total


def student_t_quantile_even(confidence, nu):
    lo, hi = Decimal(0), Decimal(1000)
    for _ in range(200):
        mid = (lo + hi) / 2
        if student_t_two_sided_even(mid, nu) < confidence:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def mls_variance_interval(terms, confidence):
    """The interval of theta = sum c MS (coefficients of either sign) by the
    modified large-sample method (Ting, Burdick, Graybill, Jeyaratnam & Lu
    1990, as given by Burdick & Graybill 1992): with alpha = (1 - confidence)
    / 2, the positive terms q and the negative ones r (c taken as |c|),
        G = 1 - nu / chi2(1 - alpha, nu),  H = nu / chi2(alpha, nu) - 1,
        F1 = F(1 - alpha; nu_q, nu_r),     F2 = F(alpha; nu_q, nu_r),
        G_qr = ((F1 - 1)^2 - G_q^2 F1^2 - H_r^2) / F1,
        H_qr = ((1 - F2)^2 - H_q^2 F2^2 - G_r^2) / F2,
        G*_qt = ((1 - n / chi2(1 - alpha, n))^2 n^2 / (nu_q nu_t)
                 - G_q^2 nu_q / nu_t - G_t^2 nu_t / nu_q) / (P - 1), n = nu_q + nu_t,
        H*_ru  the same with chi2(alpha, n) and H, over (R - 1),
        L = theta - sqrt(sum G_q^2 (c_q MS_q)^2 + sum H_r^2 (c_r MS_r)^2
                         + sum G_qr c_q MS_q c_r MS_r + sum_{q<t} G*_qt c_q MS_q c_t MS_t),
        U = theta + sqrt(sum H_q^2 (c_q MS_q)^2 + sum G_r^2 (c_r MS_r)^2
                         + sum H_qr c_q MS_q c_r MS_r + sum_{r<u} H*_ru c_r MS_r c_u MS_u).
    A term of coefficient 0 takes no part (P and R count the others)."""
    alpha = (1 - Decimal(confidence)) / 2
    terms = [(to_dec(c), to_dec(ms), to_dec(nu)) for c, ms, nu in terms if c != 0]
    theta = sum(c * ms for c, ms, _ in terms)
    widened = {}

    def g_h(nu):
        if nu not in widened:
            widened[nu] = (1 - nu / chi2_quantile(1 - alpha, nu), nu / chi2_quantile(alpha, nu) - 1)
        return widened[nu]

    pos = [(c * ms, nu) + g_h(nu) for c, ms, nu in terms if c > 0]
    neg = [(-c * ms, nu) + g_h(nu) for c, ms, nu in terms if c < 0]
    v_low = sum(g * g * x * x for x, _, g, _ in pos) + sum(h * h * x * x for x, _, _, h in neg)
    v_high = sum(h * h * x * x for x, _, _, h in pos) + sum(g * g * x * x for x, _, g, _ in neg)
    for xq, nq, gq, hq in pos:
        for xr, nr, gr, hr in neg:
            f1, f2 = fisher_quantile(1 - alpha, nq, nr), fisher_quantile(alpha, nq, nr)
            v_low += ((f1 - 1) ** 2 - gq * gq * f1 * f1 - hr * hr) / f1 * xq * xr
            v_high += ((1 - f2) ** 2 - hq * hq * f2 * f2 - gr * gr) / f2 * xq * xr
    for same, upper in ((pos, False), (neg, True)):
        for i, (xa, na, ga, ha) in enumerate(same):
            for xb, nb, gb, hb in same[i + 1:]:
                n = na + nb
                chi = chi2_quantile(alpha if upper else 1 - alpha, n)
                wa, wb = (ha, hb) if upper else (ga, gb)
                star = ((1 - n / chi) ** 2 * n * n / (na * nb) - wa * wa * na / nb - wb * wb * nb / na) / (len(same) - 1)
                if upper:
                    v_high += star * xa * xb
                else:
                    v_low += star * xa * xb
    assert v_low >= 0 and v_high >= 0, "a negative sum under a root does not arise in these sets"
    return theta - v_low.sqrt(), theta + v_high.sqrt()


def sigma_interval(terms, confidence="0.95"):
    """The interval of the sigma: the square roots of the variance
    interval's ends, an end below 0 taken as 0 (nestanova's documented
    convention)."""
    low, high = mls_variance_interval(terms, confidence)
    return max(low, Decimal(0)).sqrt(), max(high, Decimal(0)).sqrt()


def interval_terms(ms, freedom, n0):
    """The terms (c, MS, nu) of the sampling, geochem and measurement
    variances from the mean squares, the degrees of freedom and n0, n0', n0'':
        sampling     (MSS - MSA) / n0
        geochem      (MSG - MSA - (n0' / n0)(MSS - MSA)) / n0''
                     = MSG / n0'' - (n0' / n0) MSS / n0'' + (n0' / n0 - 1) MSA / n0''
        measurement  MSS / n0 + (1 - 1 / n0) MSA, or MSA alone while MSS < MSA
    the MSA term of geochem dropping out where n0' = n0."""
    ms_g, ms_s, ms_a = ms
    nu_g, nu_s, nu_a = freedom
    a, ap, app = n0
    ratio = ap / a
    measurement = ([(1 / a, ms_s, nu_s), (1 - 1 / a, ms_a, nu_a)] if ms_s >= ms_a else [(1, ms_a, nu_a)])
    return {"sampling": [(1 / a, ms_s, nu_s), (-1 / a, ms_a, nu_a)],
            "geochem": [(1 / app, ms_g, nu_g), (-ratio / app, ms_s, nu_s), ((ratio - 1) / app, ms_a, nu_a)],
            "measurement": measurement}


def interval_lines(method, ms, freedom, n0, tolerance):
    """The ends of the sampling, geochem and measurement intervals at 95 %,
    each printed at the digits that neither a relative error of `tolerance`
    in the end itself nor one in any of the mean squares can change."""
    out = []
    for level in ("sampling", "geochem", "measurement"):
        variants = []
        for signs in [(0, 0, 0)] + [(i, j, k) for i in (-1, 1) for j in (-1, 1) for k in (-1, 1)]:
            moved = [to_dec(m) * (1 + s * Decimal(tolerance)) for m, s in zip(ms, signs)]
            variants.append(sigma_interval(interval_terms(moved, freedom, n0)[level]))
        for end, name in ((0, "low"), (1, "high")):
            values = [v[end] for v in variants]
            figure = f"sigma_{level}_{name}"
            if values[0] == 0:
                assert all(v == 0 for v in values)
                out.append(f"{method} {figure} 0.000")  # clipped at 0: any digits
                continue
            for digits in range(10, 0, -1):
                texts = {format_sig(v * (1 + s * Decimal(tolerance)), digits) for v in values for s in (-1, 0, 1)}
                if len(texts) == 1:
                    out.append(f"{method} {figure} {texts.pop()}")
                    break
    return out


def figures(r, k, log_scale=False):
    """Every figure of one method as (id, exact Decimal)."""
    var_g, var_s, var_a = r["var"]
    var_m = var_s + var_a
    mean = dec(r["mean"])
    f = [("mean", mean),
         ("sigma_geochem", sqrt(var_g)), ("sigma_sampling", sqrt(var_s)), ("sigma_analysis", sqrt(var_a)),
         ("sigma_total", sqrt(r["total"])),
         ("share_geochem", dec(100 * var_g / r["total"])), ("share_sampling", dec(100 * var_s / r["total"])),
         ("share_analysis", dec(100 * var_a / r["total"])),
         ("sigma_measurement", sqrt(var_m)), ("share_measurement", dec(100 * var_m / r["total"]))]
    k = Decimal(k)
    if log_scale:
        for level, var in (("sampling", var_s), ("analysis", var_a), ("measurement", var_m)):
            sigma = sqrt(var)
            f.append(("F_U_" + level, (k * sigma).exp()))
            f.append(("u_rel_" + level, 100 * ((dec(var)).exp() - 1).sqrt()))
        f.append(("U_percent", k * 100 * ((dec(var_m)).exp() - 1).sqrt()))
    else:
        f.append(("U", k * sqrt(var_m)))
        f.append(("U_percent", 100 * k * sqrt(var_m) / abs(mean)))
    return f


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def huber_level(groups, start_location, start_scale):
    """Huber's proposal 2 on one level: a location per group, one scale for
    the level, each group winsorised at c_g s with c_g = 1.5 sqrt((n_g-1)/n_g),
    iterated in 40-digit decimals to the fixed point of its equations
        sum_g psi = 0 per group,  s^2 = sum psi^2 / (0.7785 sum (n_g - 1)),
    psi the residual winsorised at c_g s."""
    beta = Decimal("0.7785")
    freedom = sum(len(g) - 1 for g in groups)
    cut = [Decimal("1.5") * (Decimal(len(g) - 1) / len(g)).sqrt() for g in groups]
    loc, s = list(start_location), start_scale
    for _ in range(100000):
        total, moved = Decimal(0), []
        for g, c, m in zip(groups, cut, loc):
            psi = [max(-c * s, min(c * s, x - m)) for x in g]
            total += sum(p * p for p in psi)
            moved.append(m + sum(psi) / len(g))
        new_s = (total / (beta * freedom)).sqrt()
        done = abs(new_s - s) < Decimal("1e-30") and all(abs(a - b) < Decimal("1e-30") for a, b in zip(moved, loc))
        loc, s = moved, new_s
        if done:
            return loc, s
    raise RuntimeError("no fixed point")


def robust_nested(sites):
    """The robust nested analysis bottom-up: samples, sites, the whole; the
    robust mean squares with the harmonic-mean coefficients of unequal
    replication, and the components by the method of moments."""
    samples = [[Decimal(x.numerator) / x.denominator for x in s] for site in sites for s in site]
    two = [g for g in samples if len(g) > 1]
    start = median([abs(x - sum(g) / len(g)) for g in two for x in g])
    sample_loc, s_a = huber_level(samples, [sum(g) / len(g) for g in samples], start)
    it = iter(sample_loc)
    site_groups = [[next(it) for _ in site] for site in sites]
    starts = [median(g) for g in site_groups]
    scale = Decimal("1.483") * median([abs(x - m) for g, m in zip(site_groups, starts) if len(g) > 1 for x in g])
    site_loc, s_s = huber_level(site_groups, starts, scale)
    centre = median(site_loc)
    (mean,), s_g = huber_level([site_loc], [centre], Decimal("1.483") * median([abs(x - centre) for x in site_loc]))
    # n_S: the harmonic mean of the n_ij, sample (i, j) weighted (b_i - 1) / b_i;
    # g: the harmonic mean of the b_i; m_G: of the b_i H_i, H_i the harmonic
    # mean of site i's n_ij.
    weights = [(Fraction(len(site) - 1, len(site)), len(s)) for site in sites if len(site) > 1 for s in site]
    n_s = sum(w for w, _ in weights) / sum(w / n for w, n in weights)
    g = len(sites) / sum(Fraction(1, len(site)) for site in sites)
    h = [len(site) / sum(Fraction(1, len(s)) for s in site) for site in sites]
    m_g = len(sites) / sum(1 / (len(site) * hi) for site, hi in zip(sites, h))
    a_g = m_g / g
    ms_a, ms_s, ms_g = s_a ** 2, dec(n_s) * s_s ** 2, s_g ** 2 * dec(a_g * g)
    var_a = ms_a
    var_s = max(ms_s - ms_a, Decimal(0)) / dec(n_s)
    var_g = max(ms_g - ms_a - dec(a_g / n_s) * (ms_s - ms_a), Decimal(0)) / dec(a_g * g)
    return dict(mean=mean, var=(var_g, var_s, var_a), ms=(ms_g, ms_s, ms_a), coefficients=(n_s, g, a_g))


def robust_figures(r, k):
    var_g, var_s, var_a = r["var"]
    total, var_m = var_g + var_s + var_a, var_s + var_a
    k = Decimal(k)
    return [("mean", r["mean"]), ("sigma_geochem", var_g.sqrt()), ("sigma_sampling", var_s.sqrt()),
            ("sigma_analysis", var_a.sqrt()), ("sigma_total", total.sqrt()),
            ("share_geochem", 100 * var_g / total), ("share_sampling", 100 * var_s / total),
            ("share_analysis", 100 * var_a / total), ("sigma_measurement", var_m.sqrt()),
            ("U", k * var_m.sqrt()), ("U_percent", 100 * k * var_m.sqrt() / abs(r["mean"]))]


def published(x, tolerance, most=10):
    """x at the most significant digits (up to `most`) that a relative
    error of `tolerance` cannot change."""
    for digits in range(most, 0, -1):
        texts = {format_sig(x * (1 + s * Decimal(tolerance)), digits) for s in (-1, 0, 1)}
        if len(texts) == 1:
            return texts.pop()
    return None


def format_sig(x, digits):
    if x == 0:
        return "0." + "0" * (digits - 1)
    exponent = x.copy_abs().adjusted()
    decimals = max(digits - 1 - exponent, 0)
    return f"{x:.{decimals}f}"


def lines(method, named, tolerance, ids=None):
    out = []
    for name, x in named:
        if ids is not None and name not in ids:
            continue
        if x == 0:
            out.append(f"{method} {name} 0.000")  # an exact zero: any digits
            continue
        text = published(x, tolerance)
        if text is not None:
            out.append(f"{method} {name} {text}")
    return out


# The relative error a figure's printed digits must survive: binary32
# figures, rounded once per formula (and on the log scale ln x itself stored
# as a binary32 value), or double figures.
TOLERANCE = {"single": ("2e-6", "2e-5"), "double": ("1e-11", "1e-11")}
SINGLE, LOG_SINGLE = TOLERANCE["single"]


def twosites():
    r = nested(read_raw(HERE / "twosites.dat", (2, 2, 2)))
    return lines("classical", figures(r, 2), SINGLE)


def cost_saving():
    sites = read_wide(HERE / "cost-saving-unbalanced.csv")
    r = nested(sites)
    assert r["n0"] == (Fraction(4, 3), Fraction(5, 3), Fraction(3))
    out = lines("classical", figures(r, 2), SINGLE)
    self_check()
    out += interval_lines("classical", r["ms"], r["df"], r["n0"], SINGLE)
    if SINGLE == TOLERANCE["double"][0]:
        # The robust analysis of unequal replication, in double only; its
        # geochem level stops at a relative change of 1e-7.
        robust = robust_nested(sites)
        assert robust["coefficients"] == (Fraction(4, 3), Fraction(2), Fraction(4, 3))
        out += lines("robust", robust_figures(robust, 2), "1e-6")
        # The interval of the robust analysis sigma: chi-square on the
        # analysis level's N - B degrees of freedom scaled by the efficiency
        # of the robust scale, e nu.
        e = huber_scale_efficiency("1.5")
        assert format_sig(e, 4) == "0.7252"
        nu = e * r["df"][2]
        s_a2 = robust["var"][2]
        hi, lo = chi2_quantile(Decimal("0.975"), nu), chi2_quantile(Decimal("0.025"), nu)
        out += lines("robust", [("sigma_analysis_low", (nu * s_a2 / hi).sqrt()),
                                ("sigma_analysis_high", (nu * s_a2 / lo).sqrt())], "1e-6")
        # The other robust intervals: the classical formulas on the robust
        # mean squares, with n0 = n_S, n0' = a_G, n0'' = a_G g and every
        # level's degrees of freedom scaled by e.
        n_s, g, a_g = robust["coefficients"]
        out += interval_lines("robust", robust["ms"], [e * nu for nu in r["df"]], (n_s, a_g, a_g * g), "1e-6")
    return out


def log_scale():
    sites = read_wide(HERE / "log-scale-copper.csv")
    logs = [[[Fraction(dec(Fraction(x)).ln()) for x in s] for s in site] for site in sites]
    r = nested(logs)
    return lines("classical", figures(r, 2, log_scale=True), LOG_SINGLE,
                 ids={"sigma_sampling", "sigma_analysis", "F_U_sampling", "F_U_analysis", "F_U_measurement",
                      "u_rel_sampling", "u_rel_analysis", "u_rel_measurement", "U_percent"})


def student_t():
    r = nested(read_wide(HERE / "student-t-lead.csv"))
    assert r["ms"][1] < r["ms"][2], "the sampling mean square must stay below the analysis one"
    nu = measurement_freedom(r)
    assert nu == 10
    out = [f"classical coverage_freedom {format_sig(dec(nu), 4)}"]
    # k: the published t table value for nu = 10, 95 % two-sided, 2.228,
    # and the quantile of the closed-form distribution function, which the
    # analysis' arithmetic does not touch (nu is exact).
    out.append("classical coverage 2.228")
    k = student_t_quantile_even(Decimal("0.95"), 10)
    assert format_sig(k, 4) == "2.228"
    out.append(f"classical coverage {format_sig(k, 10)}")
    sigma = sqrt(r["var"][2])
    out += lines("classical", [("sigma_analysis", sigma), ("sigma_measurement", sigma)], SINGLE)
    # U from the table's k, at the digits the table's three decimals carry,
    # and from the closed-form k.
    out.append(f"classical U {format_sig(Decimal('2.228') * sigma, 3)}")
    out += lines("classical", [("U", k * sigma)], SINGLE)
    ss_a, df_a = r["ss"][2], r["df"][2]
    hi, lo = chi2_quantile_even(Decimal("0.975"), df_a), chi2_quantile_even(Decimal("0.025"), df_a)
    out += lines("classical", [("sigma_analysis_low", (dec(ss_a) / hi).sqrt()),
                               ("sigma_analysis_high", (dec(ss_a) / lo).sqrt())], SINGLE)
    out.append(f"# chi-square quantiles for {df_a} degrees of freedom: {format_sig(lo, 6)}, {format_sig(hi, 6)}")
    # The sampling, geochem and measurement intervals; with MSS < MSA the
    # measurement interval is the analysis level's.
    self_check()
    out += interval_lines("classical", r["ms"], r["df"], r["n0"], SINGLE)
    return out


def reading_options():
    r = nested(read_wide(HERE / "decimal-comma-below-limit.csv", decimal_comma=True, below_limit="half"))
    return lines("classical", figures(r, 2), SINGLE)


def lims_export():
    r = nested(read_wide(HERE / "lims-export.csv", thousands=",", missing=("lost",)))
    return lines("classical", figures(r, 2), SINGLE)


def bootstrap_identical():
    """Every site holds the same values: every resample of the sites is the
    data set itself, so each end of each bootstrap interval is the robust
    sigma of the data, whatever the seed."""
    sites = read_wide(HERE / "bootstrap-identical-sites.csv")
    robust = dict(robust_figures(robust_nested(sites), 2))
    # The sampling and analysis levels stop when their scale repeats exactly.
    tolerance = "1e-9" if SINGLE == TOLERANCE["double"][0] else SINGLE
    out = lines("robust", [(name, robust[name]) for name in ("sigma_sampling", "sigma_analysis")], tolerance)
    for level in ("sampling", "analysis", "total", "measurement"):
        sigma = robust["sigma_" + level]
        out += lines("robust", [(f"bootstrap_sigma_{level}_low", sigma), (f"bootstrap_sigma_{level}_high", sigma)],
                     tolerance)
    return out


SETS = {"bootstrap-identical-sites": bootstrap_identical, "lims-export": lims_export, "twosites": twosites, "twosites-single": twosites, "cost-saving-unbalanced": cost_saving, "log-scale-copper": log_scale,
        "student-t-lead": student_t, "decimal-comma-below-limit": reading_options}

if __name__ == "__main__":
    names = sys.argv[1:]
    if names[:1] == ["--arithmetic"]:
        SINGLE, LOG_SINGLE = TOLERANCE[names[1]]
        names = names[2:]
    for name in names or SETS:
        print(f"# {name}")
        print("\n".join(SETS[name]()))
