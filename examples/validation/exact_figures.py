#!/usr/bin/python3
"""The figures of the reference data sets, worked out independently of
nestanova-summary: the nested analysis of variance in exact rationals
(Python's fractions), square roots, logarithms and exponentials in 40-digit
decimals, and the chi-square quantiles by bisection of the closed-form
distribution function for even degrees of freedom. Nothing here calls or
reads nestanova.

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


def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator)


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
    pi = Decimal("3.141592653589793238462643383279502884197")
    return (1 + 2 / pi.sqrt() * total) / 2


def huber_scale_efficiency(k):
    """2 (E[z^2; |z| < k])^2 / Var(min(z^2, k^2)) for a standard normal z."""
    k = Decimal(k)
    pi = Decimal("3.141592653589793238462643383279502884197")
    phi = (-k * k / 2).exp() / (2 * pi).sqrt()
    inside = 2 * normal_cdf(k) - 1
    tail = 1 - inside
    m2 = inside - 2 * k * phi                       # E[z^2; |z| < k]
    m4 = 3 * inside - 2 * (k ** 3 + 3 * k) * phi   # E[z^4; |z| < k]
    beta = m2 + k * k * tail
    variance = m4 + k ** 4 * tail - beta * beta
    return 2 * m2 * m2 / variance


def chi2_cdf(x, nu):
    """P(X <= x) for chi-square with any nu: the series of the regularized
    lower incomplete gamma function, Gamma by math.lgamma (16 digits)."""
    a, h = Decimal(nu) / 2, Decimal(x) / 2
    term = 1 / a
    total = term
    n = 0
    while term > Decimal("1e-40") * total:
        n += 1
        term = term * h / (a + n)
        total += term
    import math
    return (a * h.ln() - h - Decimal(math.lgamma(float(a)))).exp() * total


def chi2_quantile(p, nu):
    lo, hi = Decimal(0), Decimal(1000)
    for _ in range(200):
        mid = (lo + hi) / 2
        if chi2_cdf(mid, nu) < p:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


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
    return dict(mean=mean, var=(var_g, var_s, var_a), coefficients=(n_s, g, a_g))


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
