/*
 * Collects system monitor figures by reading /proc and /sys text files below a configurable root
 * and parsing them with small pointer-walking helpers. The constructor opens descriptors for the
 * root and its proc directory once. The per-sample readers open files relative to those
 * descriptors into fixed stack buffers, so a failed open just makes that reading empty. Disk
 * labels are cached by mount source and desktop application names by application id.
 * readProcessDetails combines the pieces: it resolves a pid's executable, extracts an application
 * id from its cgroup and maps that id to a localized desktop entry name.
 */
#include "platform/linux/monitor/LinuxMonitorReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace norv {

namespace {

/** Reads a whole small file into buf (NUL-terminated); -1 when it cannot be opened or read. */
ssize_t readAt(int dirFd, const char *path, char *buf, size_t size)
{
    // A descriptor left at -1 by a failed constructor open, or a zero-size buffer, yields -1, so
    // every reader passing m_procFd returns an empty reading when /proc could not be opened.
    if (dirFd < 0 || size == 0)
        return -1;
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    size_t used = 0;
    // At most size - 1 bytes are read so the terminator always fits, and anything longer is
    // dropped. readCpuTicks relies on this: it reads only the first 511 bytes of stat because it
    // needs just the first line.
    while (used + 1 < size) {
        const ssize_t n = ::read(fd, buf + used, size - 1 - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return -1;
        }
        if (n == 0)
            break;
        used += size_t(n);
    }
    ::close(fd);
    // The terminator lets the parsers walk the text checking only for '\0'.
    buf[used] = '\0';
    return ssize_t(used);
}

const char *skipSpaces(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

/** Parses an unsigned decimal at p; advances p past it. */
bool parseU64(const char *&p, quint64 &value)
{
    p = skipSpaces(p);
    // No digit at p means no number, though p has already moved past the spaces; a leading '-'
    // fails, so only non-negative decimals parse.
    if (*p < '0' || *p > '9')
        return false;
    quint64 v = 0;
    while (*p >= '0' && *p <= '9')
        v = v * 10 + quint64(*p++ - '0');
    value = v;
    return true;
}

const char *skipField(const char *p)
{
    p = skipSpaces(p);
    // Stops at a space, newline or terminator, leaving p just before the space that opens the next
    // field.
    while (*p && *p != ' ' && *p != '\n')
        ++p;
    return p;
}

/** The "Key:   123 kB" value of a /proc/meminfo style text, in bytes. */
std::optional<quint64> meminfoValue(const char *text, const char *key)
{
    const size_t keyLength = std::strlen(key);
    for (const char *line = text; line && *line;) {
        // The ':' check keeps a key from matching a longer name that starts with it: key Zswap
        // does not match a Zswapped: line.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            const char *p = line + keyLength + 1;
            quint64 value = 0;
            if (!parseU64(p, value))
                return std::nullopt;
            p = skipSpaces(p);
            // A kB unit is scaled to bytes, e.g. MemTotal:  16384 kB gives 16777216; a value
            // without a unit is returned as it stands.
            return (p[0] == 'k' && p[1] == 'B') ? value * 1024 : value;
        }
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return std::nullopt;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are read. A missing file gives an empty string, so comparisons
    // such as online == "1" are simply false.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

/** Undoes the \040 (octal) escapes of mountinfo and the \x20 (hex) escapes of udev links. */
QString unescape(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The hex form needs a backslash, an x and two digits, e.g. \x2d becomes a dash; it is
        // tried before the octal form.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int c = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        // Otherwise three octal digits are decoded, e.g. \040 becomes a space; a backslash that
        // forms neither escape is copied literally.
        if (raw[i] == '\\' && i + 3 < raw.size()) {
            bool ok = false;
            const int c = raw.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(raw[i]);
    }
    return QString::fromUtf8(out);
}

} // namespace

namespace {

XdgEnvironment applicationsBelow(const QString &root)
{
    // Starts from the process's own XDG directories, then re-roots them below root so a captured
    // tree is searched instead of the live system.
    XdgEnvironment environment = XdgEnvironment::fromProcess();
    // Flatpak's applications are listed by its profile script, which not every session runs.
    const QString flatpak = QStringLiteral("/var/lib/flatpak/exports/share");
    if (!environment.dataDirs.contains(flatpak))
        environment.dataDirs.append(flatpak);
    return environment.rootedAt(root);
}

} // namespace

// m_applications is initialized after m_root because of declaration order, so applicationsBelow
// already receives the defaulted root.
LinuxMonitorReader::LinuxMonitorReader(const QString &root, const QString &homeDir,
                                       const QString &language,
                                       std::optional<XdgEnvironment> applications)
    : m_root(root.isEmpty() ? QStringLiteral("/") : root)
    , m_homeDir(homeDir.isEmpty() ? QDir::homePath() : homeDir)
    , m_language(language)
    , m_applications(applications ? std::move(*applications) : applicationsBelow(m_root))
{
    // If either open fails, the descriptor stays -1 and the readers that use it return no reading
    // instead of failing.
    m_rootFd = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_rootFd >= 0)
        m_procFd = ::openat(m_rootFd, "proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // sysconf returns -1 on failure; clamping to at least 1 keeps the nanoseconds-per-tick
    // division in readProcessTimes from dividing by zero.
    m_ticksPerSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
    m_pageSize = std::max(1L, ::sysconf(_SC_PAGESIZE));
}

LinuxMonitorReader::~LinuxMonitorReader()
{
    if (m_procFd >= 0)
        ::close(m_procFd);
    if (m_rootFd >= 0)
        ::close(m_rootFd);
}

int LinuxMonitorReader::processorCount()
{
    char buf[16384];
    // Each per-processor line (cpu0, cpu1 and so on) adds one; the aggregate cpu line is skipped
    // because its fourth character is a space.
    if (readAt(m_procFd, "stat", buf, sizeof buf) > 0) {
        int count = 0;
        for (const char *line = buf; line && *line;) {
            if (line[0] == 'c' && line[1] == 'p' && line[2] == 'u' && line[3] >= '0' &&
                line[3] <= '9')
                ++count;
            line = std::strchr(line, '\n');
            if (line)
                ++line;
        }
        if (count > 0)
            return count;
    }
    // If stat is unreadable or lists no per-processor lines, the online count from sysconf is
    // used, never less than 1.
    return int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

std::optional<CpuTicks> LinuxMonitorReader::readCpuTicks()
{
    char buf[512];
    // The aggregate line comes first; a read shorter than five bytes or any other first line gives
    // no reading.
    if (readAt(m_procFd, "stat", buf, sizeof buf) < 5 || std::strncmp(buf, "cpu ", 4) != 0)
        return std::nullopt;
    // user nice system idle iowait irq softirq steal (guest time is already inside user/nice).
    quint64 f[8] = {};
    const char *p = buf + 4;
    for (int i = 0; i < 8; ++i) {
        // The first four fields are required; any later ones that are missing stay zero.
        if (!parseU64(p, f[i])) {
            if (i < 4)
                return std::nullopt;
            break;
        }
    }
    CpuTicks ticks;
    ticks.user = f[0];
    ticks.nice = f[1];
    // irq, softirq and steal count as system time and iowait as idle, e.g. cpu 100 5 50 1000 20 3
    // 2 0 gives user 100, nice 5, system 55, idle 1020.
    ticks.system = f[2] + f[5] + f[6] + f[7];
    ticks.idle = f[3] + f[4];
    return ticks;
}

std::optional<MemoryReading> LinuxMonitorReader::readMemory()
{
    char buf[8192];
    if (readAt(m_procFd, "meminfo", buf, sizeof buf) <= 0)
        return std::nullopt;
    const auto total = meminfoValue(buf, "MemTotal");
    const auto available = meminfoValue(buf, "MemAvailable");
    if (!total || !available)
        return std::nullopt;
    MemoryReading m;
    m.totalBytes = *total;
    m.availableBytes = *available;
    m.unevictableBytes = meminfoValue(buf, "Unevictable").value_or(0);
    m.zswapBytes = meminfoValue(buf, "Zswap").value_or(0);
    m.swapTotalBytes = meminfoValue(buf, "SwapTotal").value_or(0);
    m.swapFreeBytes = meminfoValue(buf, "SwapFree").value_or(0);
    return m;
}

QString LinuxMonitorReader::volumeLabelForSource(const QString &source)
{
    // Results are cached per source, empty ones included, so /dev/disk/by-label is scanned once
    // per source.
    const auto cached = m_labels.constFind(source);
    if (cached != m_labels.constEnd())
        return *cached;
    // Mapper and by-uuid sources are links; the label links point at the kernel's device name.
    const QString device = source.section(QLatin1Char('/'), -1);
    const QString resolved =
        QFileInfo(m_root + source).canonicalFilePath().section(QLatin1Char('/'), -1);
    QString label;
    const QDir labels(m_root + QStringLiteral("/dev/disk/by-label"));
    const QFileInfoList links =
        labels.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &link : links) {
        // Only the last component of the link target is compared, so a relative target like
        // ../../sda2 matches device sda2.
        const QString target = QFile::symLinkTarget(link.filePath()).section(QLatin1Char('/'), -1);
        // An empty source never matches, which leaves the label empty.
        if (!device.isEmpty() && (target == device || target == resolved)) {
            // Label link names carry escapes, e.g. My\x20Disk becomes My Disk.
            label = unescape(QFile::encodeName(link.fileName()));
            break;
        }
    }
    m_labels.insert(source, label);
    return label;
}

std::optional<DiskReading> LinuxMonitorReader::readDisk()
{
    struct statvfs fs
    {};
    // statvfs runs on the live home path, not below m_root; a file system reporting no blocks
    // gives no reading.
    if (::statvfs(QFile::encodeName(m_homeDir).constData(), &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    DiskReading disk;
    // Sizes are counted in fragments of f_frsize bytes, e.g. 1000000 blocks of 4096 bytes is
    // 4096000000; available uses f_bavail, the blocks an unprivileged user may still use.
    disk.totalBytes = qint64(fs.f_blocks) * qint64(fs.f_frsize);
    disk.availableBytes = qint64(fs.f_bavail) * qint64(fs.f_frsize);

    // The mount holding the home directory: the longest mount point that is a prefix of it.
    QString mountPoint = QStringLiteral("/");
    QString source;
    QFile mountinfo(m_root + QStringLiteral("/proc/self/mountinfo"));
    if (mountinfo.open(QIODevice::ReadOnly)) {
        const QString home = QDir::cleanPath(m_homeDir);
        qsizetype best = -1;
        // In each mountinfo line, field 4 is the mount point; the fields after the lone - are the
        // file system type and then the source, hence dash + 2.
        for (const QByteArray &line : mountinfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 10)
                continue;
            const QString point = unescape(fields[4]);
            // The slash check keeps /home from covering /homestead while it still covers
            // /home/user.
            const bool covers = point == QLatin1String("/") || home == point ||
                                home.startsWith(point + QLatin1Char('/'));
            // Shorter points are skipped, but an equally long one replaces the earlier match, so
            // among lines for the same point the last one listed wins.
            if (!covers || point.size() < best)
                continue;
            const qsizetype dash = fields.indexOf("-");
            if (dash < 0 || dash + 2 >= fields.size())
                continue;
            best = point.size();
            mountPoint = point;
            source = unescape(fields[dash + 2]);
        }
    }
    // With no matching line the source stays empty, the label lookup finds nothing, and the volume
    // is named by its mount point, / by default.
    const QString label = volumeLabelForSource(source);
    disk.volumeName = label.isEmpty() ? mountPoint : label;
    return disk;
}

std::optional<NetworkReading> LinuxMonitorReader::readNetwork()
{
    char buf[16384];
    if (readAt(m_procFd, "net/dev", buf, sizeof buf) <= 0)
        return std::nullopt;
    NetworkReading net;
    bool anyInterface = false;
    // line points at the newline before each interface line and is stepped past it at the top of
    // the loop.
    const char *line = std::strchr(buf, '\n');
    line = line ? std::strchr(line + 1, '\n') : nullptr; // two header lines
    while (line && *line) {
        ++line;
        const char *colon = std::strchr(line, ':');
        const char *end = std::strchr(line, '\n');
        // A line without a colon, or one whose first colon lies on a later line, ends the parse.
        if (!colon || (end && colon > end))
            break;
        const char *nameStart = skipSpaces(line);
        char name[64] = {};
        const size_t nameLength = std::min<size_t>(size_t(colon - nameStart), sizeof name - 1);
        std::memcpy(name, nameStart, nameLength);
        // Set for every interface, hardware or not, so a system with only loopback returns a zero
        // reading rather than none.
        anyInterface = true;

        quint64 fields[9] = {};
        const char *p = colon + 1;
        bool ok = true;
        // The counters after the colon start with eight receive fields, so fields[0] is received
        // bytes and fields[8] transmitted bytes; after one parse fails, the rest are not
        // attempted.
        for (quint64 &field : fields)
            ok = ok && parseU64(p, field);

        // Hardware-backed interfaces have a device link; loopback, bridges and tunnels do not.
        char devicePath[128];
        std::snprintf(devicePath, sizeof devicePath, "sys/class/net/%s/device", name);
        // Bytes add up over all hardware interfaces; interfaceName keeps the last such interface
        // in file order.
        if (ok && ::faccessat(m_rootFd, devicePath, F_OK, 0) == 0) {
            net.bytesIn += fields[0];
            net.bytesOut += fields[8];
            net.interfaceName = QString::fromUtf8(name);
        }
        line = end;
    }
    if (!anyInterface)
        return std::nullopt;
    return net;
}

PowerReading LinuxMonitorReader::readPower()
{
    PowerReading power;
    const QDir supplies(m_root + QStringLiteral("/sys/class/power_supply"));
    bool mainsSeen = false;
    bool mainsOnline = false;
    bool haveBattery = false;
    QString batteryStatus;
    for (const QString &name :
         supplies.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = supplies.filePath(name) + QLatin1Char('/');
        const QString type = readText(dir + QStringLiteral("type"));
        // Any online Mains or USB supply means external power.
        if (type == QLatin1String("Mains") || type == QLatin1String("USB")) {
            mainsSeen = true;
            mainsOnline =
                mainsOnline || readText(dir + QStringLiteral("online")) == QLatin1String("1");
            continue;
        }
        // Peripheral batteries (mice, headsets) say scope=Device; only the system battery counts.
        if (type != QLatin1String("Battery") || haveBattery ||
            readText(dir + QStringLiteral("scope")) == QLatin1String("Device"))
            continue;
        // Only the first system battery in name order is read; the haveBattery check skips later
        // ones.
        haveBattery = true;
        batteryStatus = readText(dir + QStringLiteral("status"));
        bool ok = false;
        const double capacity = readText(dir + QStringLiteral("capacity")).toDouble(&ok);
        if (ok)
            power.levelPercent = capacity;
        if (batteryStatus == QLatin1String("Discharging")) {
            // Time left is the stored amount divided by the draw: energy_now over power_now, or
            // charge_now over current_now when those are missing or not positive. Either ratio is
            // in hours, e.g. 30000000 over 15000000 is 2.0 hours, giving 120 minutes.
            double now = readText(dir + QStringLiteral("energy_now")).toDouble(&ok);
            double rate = ok ? readText(dir + QStringLiteral("power_now")).toDouble(&ok) : 0;
            if (!ok || rate <= 0) {
                now = readText(dir + QStringLiteral("charge_now")).toDouble(&ok);
                rate = ok ? readText(dir + QStringLiteral("current_now")).toDouble(&ok) : 0;
            }
            if (ok && rate > 0)
                power.minutesToEmpty = qint64(now / std::abs(rate) * 60.0);
        }
    }
    // Without a battery, isOnBattery keeps its default. If a mains supply exists, its offline
    // state decides; otherwise a Discharging status does.
    if (haveBattery)
        power.isOnBattery =
            mainsSeen ? !mainsOnline : batteryStatus == QLatin1String("Discharging");
    return power;
}

std::optional<double> LinuxMonitorReader::readUptime()
{
    char buf[128];
    if (readAt(m_procFd, "uptime", buf, sizeof buf) <= 0)
        return std::nullopt;
    char *end = nullptr;
    // /proc/uptime begins with the seconds since boot; text that does not start with a number
    // gives no reading.
    const double seconds = std::strtod(buf, &end);
    if (end == buf)
        return std::nullopt;
    return seconds;
}

bool LinuxMonitorReader::readProcessTimes(std::vector<ProcessTimes> &out)
{
    out.clear();
    // Every sample shares the /proc descriptor. Rewinding restarts the listing, because getdents64
    // at the end of the directory would return nothing.
    if (m_procFd < 0 || ::lseek(m_procFd, 0, SEEK_SET) != 0)
        return false;
    // E.g. 100 ticks per second gives 10000000 ns per tick, so 250 ticks of utime become
    // 2500000000 ns.
    const quint64 nsPerTick = 1000000000ULL / quint64(m_ticksPerSecond);
    alignas(8) char dents[32768];
    bool listedAny = false;
    for (;;) {
        // Each call fills dents with variable-length records, until the call returns 0 at the end
        // of the directory. On an error, the entries gathered so far stay in out and the result
        // says whether any pid was seen.
        const long n = ::syscall(SYS_getdents64, m_procFd, dents, sizeof dents);
        if (n < 0)
            return listedAny;
        if (n == 0)
            break;
        for (long offset = 0; offset < n;) {
            // Matches the kernel's linux_dirent64 layout: name begins right after type, and reclen
            // is the distance to the next record.
            struct Dirent64
            {
                quint64 ino;
                qint64 off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto *entry = reinterpret_cast<const Dirent64 *>(dents + offset);
            offset += entry->reclen;
            const char *name = entry->name;
            // Only names starting with 1 to 9 are pids; ., .. and entries such as self or net are
            // skipped.
            if (name[0] < '1' || name[0] > '9')
                continue;
            listedAny = true;

            char path[32];
            std::snprintf(path, sizeof path, "%s/stat", name);
            char stat[1024];
            // A process that exits between listing and reading is simply not there any more.
            if (readAt(m_procFd, path, stat, sizeof stat) <= 0)
                continue;

            ProcessTimes t;
            const char *p = stat;
            quint64 pid = 0;
            if (!parseU64(p, pid) || pid == 0 || pid > 0x7fffffff)
                continue;
            // comm may hold spaces and parentheses; it ends at the last ')'.
            const char *open = std::strchr(p, '(');
            // The search runs from the end of the whole text, so a ) inside the command name stays
            // in comm.
            const char *close = std::strrchr(stat, ')');
            if (!open || !close || close < open)
                continue;
            const size_t commLength = std::min<size_t>(size_t(close - open - 1), sizeof t.comm - 1);
            std::memcpy(t.comm, open + 1, commLength);
            t.comm[commLength] = '\0';
            t.pid = qint32(pid);

            // Fields after the comm: 3 state ... 14 utime, 15 stime. The rss of field 24 is the
            // kernel's unsummed per-CPU estimate; statm carries the exact resident size.
            p = close + 1;
            quint64 utime = 0, stime = 0;
            bool ok = true;
            // Field 3 is skipped before the loop so that the field count starts at 4.
            p = skipField(p); // state
            for (int field = 4; ok && field <= 15; ++field) {
                // Fields before utime (tpgid among them) may be negative and are not needed.
                if (field < 14) {
                    p = skipField(p);
                    continue;
                }
                // The loop stops after stime or at the first failure; a failure drops the process.
                ok = parseU64(p, field == 14 ? utime : stime);
            }
            if (!ok)
                continue;
            std::snprintf(path, sizeof path, "%s/statm", name);
            char statm[128];
            quint64 sizePages = 0, residentPages = 0;
            const char *q = statm;
            // statm begins with total size and resident size in pages. Only the resident count is
            // used, e.g. 1000 pages of 4096 bytes give 4096000 bytes.
            if (readAt(m_procFd, path, statm, sizeof statm) <= 0 || !parseU64(q, sizePages) ||
                !parseU64(q, residentPages))
                continue;
            const quint64 rss = residentPages;
            t.userNs = utime * nsPerTick;
            t.systemNs = stime * nsPerTick;
            t.residentBytes = qint64(rss) * m_pageSize;
            out.push_back(t);
        }
    }
    return listedAny;
}

QString LinuxMonitorReader::appIdFromCgroupPath(QByteArrayView path)
{
    // The innermost application unit: .../app.slice/app-gnome-org.gnome.Terminal-4711.scope
    qsizetype end = path.size();
    // Path components are walked from last to first so the innermost app- unit wins, e.g.
    // .../app-flatpak-org.foo.Bar-12.scope yields org.foo.Bar.
    while (end > 0) {
        qsizetype start = end - 1;
        while (start >= 0 && path[start] != '/')
            --start;
        QByteArrayView unit = path.sliced(start + 1, end - start - 1);
        end = start;
        if (!unit.startsWith("app-"))
            continue;
        QByteArrayView body;
        if (unit.endsWith(".scope")) {
            // Strips app- and .scope, then the trailing -<n>; a body with no dash, or one starting
            // with a dash, is skipped.
            body = unit.sliced(4, unit.size() - 4 - 6);
            const qsizetype dash = body.lastIndexOf('-');
            if (dash <= 0)
                continue;
            body = body.first(dash);
        } else if (unit.endsWith(".service")) {
            body = unit.sliced(4, unit.size() - 4 - 8);
            // An @ instance suffix is cut off; a name that starts with @ has no id.
            const qsizetype at = body.indexOf('@');
            if (at == 0)
                continue;
            if (at > 0)
                body = body.first(at);
        } else {
            continue;
        }
        // An optional launcher ("gnome", "flatpak", "kde") precedes the id; unit names escape a
        // dash inside the id as \x2d, so a plain dash only separates the launcher.
        const qsizetype launcherDash = body.indexOf('-');
        if (launcherDash >= 0)
            body = body.sliced(launcherDash + 1);
        if (body.isEmpty())
            continue;
        // Escapes such as \x2d are undone only here, after the plain dashes have served as
        // separators.
        return unescape(body.toByteArray());
    }
    return {};
}

std::optional<QString> LinuxMonitorReader::desktopAppName(const QString &appId)
{
    const auto cached = m_appNames.constFind(appId);
    // Misses are cached too, so an id without a desktop entry is not looked up again until
    // setLanguage clears the cache.
    if (cached != m_appNames.constEnd())
        return *cached;

    std::optional<QString> name;
    const std::optional<DesktopEntry> entry =
        m_applications.entry(appId + QStringLiteral(".desktop"), m_language);
    if (entry && !entry->name.trimmed().isEmpty())
        name = entry->name.trimmed();
    m_appNames.insert(appId, name);
    return name;
}

ProcessDetails LinuxMonitorReader::readProcessDetails(qint32 pid)
{
    ProcessDetails details;
    char path[48];
    std::snprintf(path, sizeof path, "%d/exe", pid);
    char target[4096];
    // readlinkat does not terminate the buffer, so the returned length bounds the string; a failed
    // read leaves executablePath unset.
    const ssize_t length = ::readlinkat(m_procFd, path, target, sizeof target - 1);
    if (length > 0)
        details.executablePath = QString::fromUtf8(target, length);

    std::snprintf(path, sizeof path, "%d/cgroup", pid);
    char cgroup[4096];
    if (readAt(m_procFd, path, cgroup, sizeof cgroup) > 0) {
        // The unified hierarchy ("0::") names the unit; v1 systems have it under name=systemd.
        QByteArray unified;
        QByteArray named;
        // For v1 the path follows :name=systemd:, which is 14 characters. The unified path is
        // tried first, and the named one only when the unified path yields no id.
        for (const QByteArray &line : QByteArray(cgroup).split('\n')) {
            if (line.startsWith("0::"))
                unified = line.sliced(3);
            else if (const qsizetype at = line.indexOf(":name=systemd:"); at >= 0)
                named = line.sliced(at + 14);
        }
        QString appId = appIdFromCgroupPath(unified);
        if (appId.isEmpty())
            appId = appIdFromCgroupPath(named);
        if (!appId.isEmpty()) {
            details.appId = appId;
            details.appName = desktopAppName(appId);
        }
    }
    return details;
}

} // namespace norv
