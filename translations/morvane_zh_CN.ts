<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CommandLineText</name>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation>请运行“%1 --help”查看用法。</translation>
    </message>
    <message>
        <source>Frame size in dots, %1..%2 x %3..%4 (default %5x%6).</source>
        <translation>画面尺寸（点），%1..%2 x %3..%4（默认 %5x%6）。</translation>
    </message>
    <message>
        <source>--size takes WxH with a width of %1 to %2 and a height of %3 to %4; it was given &quot;%5&quot;.</source>
        <translation>--size 的格式为 WxH，宽度 %1 到 %2，高度 %3 到 %4；给出的是“%5”。</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>未知选项“%1”。</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>未知选项：%1。</translation>
    </message>
    <message>
        <source>The row delay &quot;%1&quot; is not valid: give milliseconds from 0 to %2.</source>
        <translation>行间暂停“%1”无效：请给出 0 到 %2 之间的毫秒数。</translation>
    </message>
</context>
<context>
    <name>ConversionMenu</name>
    <message>
        <source>As drawn (only pure black is black)</source>
        <translation>按原样（只有纯黑算黑点）</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Dithering: Floyd–Steinberg</source>
        <translation>抖动：Floyd–Steinberg</translation>
    </message>
    <message>
        <source>Dithering: Atkinson</source>
        <translation>抖动：Atkinson</translation>
    </message>
    <message>
        <source>Dithering: ordered (Bayer 8 × 8)</source>
        <translation>抖动：有序（Bayer 8 × 8）</translation>
    </message>
    <message>
        <source>Actual size, top left</source>
        <translation>实际大小，靠左上</translation>
    </message>
    <message>
        <source>Fit the frame</source>
        <translation>适应画面</translation>
    </message>
    <message>
        <source>Fill the frame</source>
        <translation>填满画面</translation>
    </message>
    <message>
        <source>Stretch to the frame</source>
        <translation>拉伸到画面</translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation>黑白转换</translation>
    </message>
    <message>
        <source>Threshold cut</source>
        <translation>阈值分界</translation>
    </message>
    <message>
        <source>Automatic (from the picture)</source>
        <translation>自动（按图片计算）</translation>
    </message>
    <message>
        <source>Fixed cut…</source>
        <translation>固定分界…</translation>
    </message>
    <message>
        <source>Fixed cut: %1…</source>
        <translation>固定分界：%1…</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Not turned</source>
        <translation>不旋转</translation>
    </message>
    <message>
        <source>Turned 90° clockwise</source>
        <translation>顺时针旋转 90°</translation>
    </message>
    <message>
        <source>Turned 180°</source>
        <translation>旋转 180°</translation>
    </message>
    <message>
        <source>Turned 90° anticlockwise</source>
        <translation>逆时针旋转 90°</translation>
    </message>
    <message>
        <source>Mirrored (left and right swapped)</source>
        <translation>镜像（左右对调）</translation>
    </message>
    <message>
        <source>automatic cut</source>
        <translation>自动分界</translation>
    </message>
    <message>
        <source>cut at %1</source>
        <translation>分界 %1</translation>
    </message>
    <message>
        <source>turned %1°</source>
        <translation>旋转 %1°</translation>
    </message>
    <message>
        <source>mirrored</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>Source picture: %1. Right-click (or Shift+F10) to change how it is converted.</source>
        <translation>源图片：%1。右键单击（或按 Shift+F10）可更改转换方式。</translation>
    </message>
    <message>
        <source>Tone…</source>
        <translation>色调…</translation>
    </message>
    <message>
        <source>Instead of a picture</source>
        <translation>代替图片</translation>
    </message>
    <message>
        <source>Checkerboard of single dots</source>
        <translation>单点棋盘格</translation>
    </message>
    <message>
        <source>Vertical stripes, one dot wide</source>
        <translation>竖条纹，一点宽</translation>
    </message>
    <message>
        <source>Border, one dot</source>
        <translation>边框，一点宽</translation>
    </message>
    <message>
        <source>Grid, a line every 8 dots</source>
        <translation>网格，每 8 点一条线</translation>
    </message>
    <message>
        <source>Ramp, black to white</source>
        <translation>渐变，由黑到白</translation>
    </message>
    <message>
        <source>Corners: a different mark in each</source>
        <translation>四角：每个角一个不同的标记</translation>
    </message>
    <message>
        <source>All black</source>
        <translation>全黑</translation>
    </message>
    <message>
        <source>All white</source>
        <translation>全白</translation>
    </message>
</context>
<context>
    <name>DecodeCommand</name>
    <message>
        <source>Reads a stream (a file, or standard input) as the display device would, and writes each frame as a picture: black where the stream means a black dot.</source>
        <translation>像显示设备那样读取数据流（文件或标准输入），并把每一帧写成图片：数据流表示黑点的地方为黑色。</translation>
    </message>
    <message>
        <source>The picture to write (PNG); several frames give OUT-1.png, OUT-2.png, ...</source>
        <translation>要写入的图片（PNG）；多帧时写成 OUT-1.png、OUT-2.png……</translation>
    </message>
    <message>
        <source>A &apos;1&apos; is a black dot (the sender&apos;s inverted mode), not a &apos;0&apos;.</source>
        <translation>&apos;1&apos; 表示黑点（发送方的反色模式），而不是 &apos;0&apos;。</translation>
    </message>
    <message>
        <source>The stream to read; standard input if none or &quot;-&quot;.</source>
        <translation>要读取的数据流；未给出或为 &quot;-&quot; 时读取标准输入。</translation>
    </message>
    <message>
        <source>Only one stream at a time; it was given %1.</source>
        <translation>一次只能读取一个数据流；给出的是 %1。</translation>
    </message>
    <message>
        <source>Say where the picture goes: -o OUT.png.</source>
        <translation>请指定图片写到哪里：-o OUT.png。</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>标准输入</translation>
    </message>
    <message>
        <source>Could not read %1: %2.</source>
        <translation>无法读取 %1：%2。</translation>
    </message>
    <message>
        <source>%1 holds no start command, so no frame; no picture written.</source>
        <translation>%1 中没有开始命令，因此没有帧；未写入图片。</translation>
    </message>
    <message>
        <source>Could not make the picture of frame %1.</source>
        <translation>无法生成第 %1 帧的图片。</translation>
    </message>
    <message>
        <source>Could not write %1: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>%1: %2 in %3.</source>
        <translation>%1：%3中有 %2。</translation>
    </message>
    <message>
        <source>Show each frame on standard error in braille characters, 2 x 4 dots each, a raised dot for a dark one.</source>
        <translation>在标准错误上用盲文字符显示每一帧，每个字符 2 x 4 点，凸起的点表示暗点。</translation>
    </message>
    <message>
        <source>Say where the picture goes: -o OUT.png; or see the frames with --show.</source>
        <translation>请指定图片写到哪里：-o OUT.png；或用 --show 查看各帧。</translation>
    </message>
    <message>
        <source>Every row of the stream holds %1 dots and every frame %2 rows, not the %3x%4 it was decoded at: decode it with --size %1x%2.</source>
        <translation>数据流的每一行都有 %1 个点，每一帧都有 %2 行，而不是解码时所用的 %3x%4：请用 --size %1x%2 解码。</translation>
    </message>
    <message numerus="yes">
        <source>%n finding(s)</source>
        <translation>
            <numerusform>%n 个问题</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n 帧</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DisplayCommand</name>
    <message>
        <source>A stand-in for the display device on a pseudo-terminal: send to the device path it prints as to a serial port, and see what the device would show.</source>
        <translation>在伪终端上代替显示设备：像向串口发送一样向它显示的设备路径发送，即可看到设备会显示的内容。</translation>
    </message>
    <message>
        <source>Read no faster than a line at N baud carries (10 bits a byte).</source>
        <translation>读取速度不超过 N 波特的线路所能传输的速度（每字节 10 位）。</translation>
    </message>
    <message>
        <source>Also make a symbolic link to the device at PATH; removed on exit.</source>
        <translation>另在 PATH 处建立指向该设备的符号链接；退出时删除。</translation>
    </message>
    <message>
        <source>Save every complete frame as a new DIR/frame-0001.png, ..., numbered on after the frames already there.</source>
        <translation>把每个完整的帧另存为新文件 DIR/frame-0001.png……，编号接在文件夹中已有的帧之后。</translation>
    </message>
    <message>
        <source>No window: one line a frame on standard output.</source>
        <translation>不开窗口：每帧在标准输出上输出一行。</translation>
    </message>
    <message>
        <source>Show a &apos;1&apos; as a dark dot (the sender&apos;s inverted mode), not a &apos;0&apos;.</source>
        <translation>把 &apos;1&apos; 显示为暗点（发送方的反色模式），而不是 &apos;0&apos;。</translation>
    </message>
    <message>
        <source>Unexpected argument: %1.</source>
        <translation>多余的参数：%1。</translation>
    </message>
    <message>
        <source>--baud takes a whole number of bits a second, such as 115200; it was given &quot;%1&quot;.</source>
        <translation>--baud 需要每秒位数的整数，例如 115200；给出的是“%1”。</translation>
    </message>
    <message>
        <source>Could not open a pseudo-terminal: %1.</source>
        <translation>无法打开伪终端：%1。</translation>
    </message>
    <message>
        <source>Could not make the link %1: something else is there; choose another path or remove it.</source>
        <translation>无法建立链接 %1：该处已有别的东西；请选择另一个路径或将其删除。</translation>
    </message>
    <message>
        <source>Could not make the link %1: it leads to %2, which is still in use (by another display, perhaps); choose another path, or remove the link if nothing of yours uses %2.</source>
        <translation>无法建立链接 %1：它指向的 %2 仍在使用中（也许是另一个显示器）；请选择另一个路径，如果您没有程序在使用 %2，请删除该链接。</translation>
    </message>
    <message>
        <source>Could not make the link %1: %2.</source>
        <translation>无法建立链接 %1：%2。</translation>
    </message>
    <message>
        <source>complete</source>
        <translation>complete</translation>
    </message>
    <message>
        <source>cut short after %1 of %2 rows</source>
        <translation>cut short after %1 of %2 rows</translation>
    </message>
    <message>
        <source>frame %1: %2x%3, %4, %5 s, findings %6, dots crc32 %7</source>
        <translation>frame %1: %2x%3, %4, %5 s, findings %6, dots crc32 %7</translation>
    </message>
    <message>
        <source>There is no display to show a window on; add --headless.</source>
        <translation>没有可以显示窗口的显示环境；请加上 --headless。</translation>
    </message>
    <message>
        <source>Could not make the folder %1 to save frames in; choose another with --save.</source>
        <translation>无法建立保存帧的文件夹 %1；请用 --save 另选一个。</translation>
    </message>
    <message>
        <source>Could not read the folder %1 to save frames in: %2.</source>
        <translation>无法读取保存帧的文件夹 %1：%2。</translation>
    </message>
    <message>
        <source>Virtual display on %1 — send with: morvane --port %1</source>
        <translation>虚拟显示器位于 %1 — 发送方法：morvane --port %1</translation>
    </message>
    <message>
        <source>Also at %1</source>
        <translation>也可通过 %1 访问</translation>
    </message>
    <message>
        <source>%1 already holds frames up to %2; new ones follow on from %3.</source>
        <translation>%1 中已有直到 %2 的帧；新帧从 %3 开始接着保存。</translation>
    </message>
    <message>
        <source>Also print each frame on standard output in braille characters, 2 x 4 dots each, a raised dot for a dark one.</source>
        <translation>另在标准输出上用盲文字符输出每一帧，每个字符 2 x 4 点，凸起的点表示暗点。</translation>
    </message>
</context>
<context>
    <name>DisplayWindow</name>
    <message>
        <source>Morvane virtual display %1 × %2</source>
        <translation>Morvane 虚拟显示器 %1 × %2</translation>
    </message>
    <message>
        <source>inverted: a &apos;1&apos; shows as a dark dot</source>
        <translation>反色：&apos;1&apos; 显示为暗点</translation>
    </message>
    <message>
        <source>normal: a &apos;0&apos; shows as a dark dot</source>
        <translation>正常：&apos;0&apos; 显示为暗点</translation>
    </message>
    <message>
        <source>Frames:</source>
        <translation>帧数：</translation>
    </message>
    <message>
        <source>Bytes a second:</source>
        <translation>每秒字节数：</translation>
    </message>
    <message>
        <source>Last frame took:</source>
        <translation>上一帧用时：</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>设备：</translation>
    </message>
    <message>
        <source>Shows:</source>
        <translation>显示方式：</translation>
    </message>
    <message>
        <source>Findings:</source>
        <translation>发现的问题：</translation>
    </message>
    <message>
        <source>no frame yet</source>
        <translation>尚无帧</translation>
    </message>
    <message>
        <source>%1 s (frame %2)</source>
        <translation>%1 秒（第 %2 帧）</translation>
    </message>
    <message>
        <source>%1 s (frame %2, cut short after %3 rows)</source>
        <translation>%1 秒（第 %2 帧，在第 %3 行后中断）</translation>
    </message>
    <message>
        <source>%1 (the last frame)</source>
        <translation>%1（上一帧）</translation>
    </message>
</context>
<context>
    <name>DisplaysText</name>
    <message>
        <source>Lists the displays kept under a name, for --display NAME: each a file NAME.conf of lines key=value in %1.</source>
        <translation>列出以名字保存的显示器，供 --display NAME 使用：每个都是 %1 中的一个 NAME.conf 文件，由 key=value 行组成。</translation>
    </message>
    <message>
        <source>Print them as JSON, for scripts.</source>
        <translation>以 JSON 输出，供脚本使用。</translation>
    </message>
    <message>
        <source>morvane displays takes no arguments.</source>
        <translation>morvane displays 不接受参数。</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>名字</translation>
    </message>
    <message>
        <source>PORT</source>
        <translation>端口</translation>
    </message>
    <message>
        <source>SIZE</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>SETTINGS</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>MOUNTED</source>
        <translation>安装方向</translation>
    </message>
    <message>
        <source>HTTP</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>SERVED</source>
        <translation>服务中</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>no</source>
        <translation>否</translation>
    </message>
    <message>
        <source>No displays yet. Keep one as %1 with lines such as port=/dev/ttyUSB0 and size=240x128; then --display NAME stands for them.</source>
        <translation>还没有保存的显示器。请把它保存为 %1，写上 port=/dev/ttyUSB0 和 size=240x128 之类的行；之后 --display NAME 就代表这些设置。</translation>
    </message>
</context>
<context>
    <name>FindingWords</name>
    <message>
        <source>offset %1, frame %2</source>
        <translation>偏移 %1，第 %2 帧</translation>
    </message>
    <message>
        <source>offset %1, frame %2, row %3</source>
        <translation>偏移 %1，第 %2 帧，第 %3 行</translation>
    </message>
    <message>
        <source>the row is longer than the width of %1 dots; the dots from here on are dropped</source>
        <translation>该行超过 %1 点的宽度；从此处起的点被丢弃</translation>
    </message>
    <message>
        <source>the row ends after %1 of %2 dots</source>
        <translation>该行在 %2 个点中的第 %1 个之后就结束了</translation>
    </message>
    <message>
        <source>%1 is not a dot (&apos;0&apos; or &apos;1&apos;) nor a CR; ignored</source>
        <translation>%1 既不是点（&apos;0&apos; 或 &apos;1&apos;）也不是 CR；已忽略</translation>
    </message>
    <message>
        <source>an LF; the device ends rows with a CR alone</source>
        <translation>出现 LF；设备只用 CR 结束一行</translation>
    </message>
    <message>
        <source>a start command before the frame&apos;s last row; the frame is cut short</source>
        <translation>在帧的最后一行之前出现开始命令；该帧不完整</translation>
    </message>
    <message>
        <source>the stream ends before the frame&apos;s last row; the frame is cut short</source>
        <translation>数据流在帧的最后一行之前结束；该帧不完整</translation>
    </message>
    <message>
        <source>Could not save %1: %2. No more frames are saved.</source>
        <translation>无法保存 %1：%2。不再保存更多的帧。</translation>
    </message>
    <message>
        <source>bytes outside a frame</source>
        <translation>帧外的字节</translation>
    </message>
    <message>
        <source>rows longer than the width of %1 dots</source>
        <translation>超过 %1 点宽度的行</translation>
    </message>
    <message>
        <source>rows shorter than the width of %1 dots</source>
        <translation>不足 %1 点宽度的行</translation>
    </message>
    <message>
        <source>bytes that are neither a dot (&apos;0&apos; or &apos;1&apos;) nor a CR</source>
        <translation>既不是点（&apos;0&apos; 或 &apos;1&apos;）也不是 CR 的字节</translation>
    </message>
    <message>
        <source>LFs</source>
        <translation>LF</translation>
    </message>
    <message>
        <source>start commands before the frame&apos;s last row</source>
        <translation>在帧的最后一行之前出现的开始命令</translation>
    </message>
    <message>
        <source>frames cut short</source>
        <translation>不完整的帧</translation>
    </message>
    <message numerus="yes">
        <source>frame %1: %n more of this kind, not listed: %2</source>
        <translation>
            <numerusform>第 %1 帧：另有 %n 条同类发现未列出：%2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) outside a frame, before a start command</source>
        <translation>
            <numerusform>帧外有 %n 个字节，位于开始命令之前</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Dots darker than this grey value (0 to 255) become black:</source>
        <translation>比这个灰度值（0 到 255）暗的点变为黑点：</translation>
    </message>
    <message>
        <source>Morvane 1.0 — %1</source>
        <translation>Morvane 1.0 — %1</translation>
    </message>
    <message>
        <source>Current port settings of %1, as the port reports them. Right-click to pick another port.</source>
        <translation>%1 的当前端口设置，由端口自身报告。右键单击可选择其他端口。</translation>
    </message>
    <message>
        <source>Start sending the picture (Ctrl+Return)</source>
        <translation>开始发送图片（Ctrl+Return）</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Frame width</source>
        <translation>画面宽度</translation>
    </message>
    <message>
        <source>Frame height</source>
        <translation>画面高度</translation>
    </message>
    <message>
        <source>Re-read the picture folder</source>
        <translation>重新读取图片文件夹</translation>
    </message>
    <message>
        <source>Refresh the picture list</source>
        <translation>刷新图片列表</translation>
    </message>
    <message>
        <source>Pictures in %1: click or press Enter to load one</source>
        <translation>%1 中的图片：单击或按 Enter 载入</translation>
    </message>
    <message>
        <source>Picture files</source>
        <translation>图片文件</translation>
    </message>
    <message>
        <source>New port settings: baud rate, parity, data bits, stop bits, as in 115200,n,8,1; press ok to apply. Right-click to pick another port.</source>
        <translation>新的端口设置：波特率、校验、数据位、停止位，例如 115200,n,8,1；按 ok 应用。右键单击可选择其他端口。</translation>
    </message>
    <message>
        <source>New port settings</source>
        <translation>新的端口设置</translation>
    </message>
    <message>
        <source>Apply the new port settings</source>
        <translation>应用新的端口设置</translation>
    </message>
    <message>
        <source>Apply port settings</source>
        <translation>应用端口设置</translation>
    </message>
    <message>
        <source>Normal: a black dot is sent as 0</source>
        <translation>正常：黑点发送为 0</translation>
    </message>
    <message>
        <source>Normal colours</source>
        <translation>正常颜色</translation>
    </message>
    <message>
        <source>Inverted: a black dot is sent as 1</source>
        <translation>反色：黑点发送为 1</translation>
    </message>
    <message>
        <source>Inverted colours</source>
        <translation>反色</translation>
    </message>
    <message>
        <source>What was sent: blue for black dots, red for the others</source>
        <translation>已发送的内容：蓝色为黑点，红色为其他点</translation>
    </message>
    <message>
        <source>Sent picture</source>
        <translation>已发送的图片</translation>
    </message>
    <message>
        <source>Rows sent</source>
        <translation>已发送的行</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Flashes for every row sent</source>
        <translation>每发送一行闪一次</translation>
    </message>
    <message>
        <source>Activity light</source>
        <translation>活动指示灯</translation>
    </message>
    <message>
        <source>Close Morvane</source>
        <translation>关闭 Morvane</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Open the maker&apos;s web page</source>
        <translation>打开制造商的网页</translation>
    </message>
    <message>
        <source>Maker&apos;s web page</source>
        <translation>制造商网页</translation>
    </message>
    <message>
        <source>Drag to move the window</source>
        <translation>拖动以移动窗口</translation>
    </message>
    <message>
        <source>Title bar</source>
        <translation>标题栏</translation>
    </message>
    <message>
        <source>Source picture</source>
        <translation>源图片</translation>
    </message>
    <message>
        <source>Current port settings</source>
        <translation>当前端口设置</translation>
    </message>
    <message>
        <source>Rows sent: %1</source>
        <translation>已发送行数：%1</translation>
    </message>
    <message>
        <source>Nothing will show dark: as drawn, only pure black is sent as black, and this picture has no pure black dot in the frame. Right-click here to convert it (threshold for drawings and screenshots, dithering for photos).</source>
        <translation>不会有任何点显示为深色：按原样时只有纯黑才作为黑色发送，而这张图片在画面内没有纯黑的点。在这里右击可以转换它（图画和截图用阈值，照片用抖动）。</translation>
    </message>
    <message>
        <source>%1 is not a file on this computer: save the picture first, then drop or paste the file.</source>
        <translation>%1 不是本机上的文件：请先保存图片，再拖放或粘贴该文件。</translation>
    </message>
    <message>
        <source>a picture pasted from the clipboard</source>
        <translation>从剪贴板粘贴的图片</translation>
    </message>
    <message>
        <source>The clipboard holds no picture: copy a picture, or a picture file, first.</source>
        <translation>剪贴板中没有图片：请先复制一张图片或一个图片文件。</translation>
    </message>
    <message>
        <source>a picture dropped on the window</source>
        <translation>拖放到窗口上的图片</translation>
    </message>
    <message>
        <source>What was dropped is no picture: drop a picture file, or a picture from a browser.</source>
        <translation>拖放的内容不是图片：请拖放图片文件，或浏览器中的图片。</translation>
    </message>
    <message>
        <source>Shown: %1.</source>
        <translation>当前显示：%1。</translation>
    </message>
    <message>
        <source>Frame width in dots (%1–%2)</source>
        <translation>画面宽度，单位为点（%1–%2）</translation>
    </message>
    <message>
        <source>Frame height in dots (%1–%2)</source>
        <translation>画面高度，单位为点（%1–%2）</translation>
    </message>
    <message>
        <source>Only %1 dots will show dark, of %2 dark pixels: as drawn, only pure black is sent as black, and most of this picture&apos;s dark pixels are not. Right-click here to convert it (threshold for drawings and screenshots, dithering for photos).</source>
        <translation>只有 %1 个点会显示为深色，而深色像素有 %2 个：按原样发送时只有纯黑才作为黑点发送，而此图片的深色像素大多不是纯黑。在此处右键单击以转换它（线稿和截图用阈值，照片用抖动）。</translation>
    </message>
    <message>
        <source>The picture (%1 × %2) is larger than the frame (%3 × %4): at actual size only its top-left %5 % shows. Right-click here and choose &quot;Fit the frame&quot; to show it whole.</source>
        <translation>图片（%1 × %2）比画面（%3 × %4）大：按实际大小只显示其左上角的 %5 %。在此处右键单击并选择“适应画面”以完整显示。</translation>
    </message>
    <message>
        <source>Serial device of the display (a path such as /dev/ttyUSB0 or /dev/serial/by-id/…), or a port on another machine (rfc2217://HOST:PORT, socket://HOST:PORT):</source>
        <translation>显示设备的串口设备（路径，例如 /dev/ttyUSB0 或 /dev/serial/by-id/…），或另一台机器上的端口（rfc2217://主机:端口，socket://主机:端口）：</translation>
    </message>
</context>
<context>
    <name>HttpDoor</name>
    <message>
        <source>The service is ending.</source>
        <translation>服务正在结束。</translation>
    </message>
    <message>
        <source>There is nothing at %1. The service answers %2.</source>
        <translation>%1 处没有内容。服务响应的是：%2。</translation>
    </message>
    <message>
        <source>%1 takes %2 only.</source>
        <translation>%1 只接受 %2。</translation>
    </message>
    <message>
        <source>The host &quot;%1&quot; is not this service&apos;s: open it as http://127.0.0.1:%2/.</source>
        <translation>主机“%1”不是本服务的：请用 http://127.0.0.1:%2/ 打开。</translation>
    </message>
    <message>
        <source>Requests from another site&apos;s page are refused.</source>
        <translation>来自其他网站页面的请求被拒绝。</translation>
    </message>
    <message>
        <source>This service asks for its token: send &quot;Authorization: Bearer&quot; and the token.</source>
        <translation>本服务需要令牌：请发送“Authorization: Bearer”加上令牌。</translation>
    </message>
    <message>
        <source>Send the body whole with its Content-Length, not in chunks.</source>
        <translation>请带 Content-Length 完整发送请求体，不要分块发送。</translation>
    </message>
    <message>
        <source>The body for %1 is larger than %2.</source>
        <translation>%1 的请求体大于 %2。</translation>
    </message>
    <message>
        <source>That is no HTTP request.</source>
        <translation>这不是 HTTP 请求。</translation>
    </message>
    <message>
        <source>The request&apos;s head is larger than %1.</source>
        <translation>请求头大于 %1。</translation>
    </message>
    <message>
        <source>The request did not come whole in time: no pause may be longer than %1 s.</source>
        <translation>请求没有及时完整到达：任何停顿都不能超过 %1 秒。</translation>
    </message>
    <message>
        <source>The service is reading other large requests; try again in a moment.</source>
        <translation>服务正在读取其他大请求；请稍后再试。</translation>
    </message>
    <message>
        <source>%1 takes no parameters; &quot;%2&quot; is not known.</source>
        <translation>%1 不接受参数；“%2”未知。</translation>
    </message>
    <message>
        <source>%1 takes the parameters %2; &quot;%3&quot; is not one of them.</source>
        <translation>%1 接受的参数是 %2；“%3”不在其中。</translation>
    </message>
    <message>
        <source>No frame has been sent yet.</source>
        <translation>还没有发送过任何帧。</translation>
    </message>
    <message>
        <source>align=&quot;%1&quot; is not valid: give left, centre or right.</source>
        <translation>align=“%1”无效：请给出 left、centre 或 right。</translation>
    </message>
    <message>
        <source>font-size=&quot;%1&quot; is not valid: give dots from %2 to %3.</source>
        <translation>font-size=“%1”无效：请给出 %2 到 %3 之间的点数。</translation>
    </message>
    <message>
        <source>font=&quot;%1&quot; is not installed here.</source>
        <translation>font=“%1”在此处未安装。</translation>
    </message>
    <message>
        <source>margin=&quot;%1&quot; is not valid: give dots from 0 to %2.</source>
        <translation>margin=“%1”无效：请给出 0 到 %2 之间的点数。</translation>
    </message>
    <message>
        <source>bold=&quot;%1&quot; is not valid: give yes or no.</source>
        <translation>bold=“%1”无效：请给出 yes 或 no。</translation>
    </message>
    <message>
        <source>The text is not UTF-8.</source>
        <translation>文字不是 UTF-8 编码。</translation>
    </message>
    <message>
        <source>The text is longer than %1 characters.</source>
        <translation>文字超过 %1 个字符。</translation>
    </message>
    <message>
        <source>The text is empty: send the words to show.</source>
        <translation>文字为空：请发送要显示的文字。</translation>
    </message>
    <message>
        <source>the layout sent over HTTP</source>
        <translation>通过 HTTP 发送的布局</translation>
    </message>
    <message>
        <source>A layout sent over HTTP names no files of this machine: leave out its picture element (element %1).</source>
        <translation>通过 HTTP 发送的布局不能引用本机文件：请去掉其中的图片元素（第 %1 个元素）。</translation>
    </message>
    <message>
        <source>sent over HTTP</source>
        <translation>通过 HTTP 发送的</translation>
    </message>
    <message>
        <source>No layout has been shown yet: POST /layout first.</source>
        <translation>还没有显示过布局：请先 POST /layout。</translation>
    </message>
    <message>
        <source>The request has no picture in its body.</source>
        <translation>请求体中没有图片。</translation>
    </message>
    <message>
        <source>rotate=&quot;%1&quot; is not valid: give 0, 90, 180 or 270.</source>
        <translation>rotate=“%1”无效：请给出 0、90、180 或 270。</translation>
    </message>
    <message>
        <source>%1=&quot;%2&quot; is not valid: give a whole number from -100 to 100.</source>
        <translation>%1=“%2”无效：请给出 -100 到 100 之间的整数。</translation>
    </message>
    <message>
        <source>gamma=&quot;%1&quot; is not valid: give a number from 0.2 to 5.</source>
        <translation>gamma=“%1”无效：请给出 0.2 到 5 之间的数。</translation>
    </message>
    <message>
        <source>auto-levels=&quot;%1&quot; is not valid: give yes or no.</source>
        <translation>auto-levels=“%1”无效：请给出 yes 或 no。</translation>
    </message>
    <message>
        <source>The tone changes the converted modes only: add convert=floyd (or threshold, atkinson, bayer).</source>
        <translation>色调只作用于转换模式：请加上 convert=floyd（或 threshold、atkinson、bayer）。</translation>
    </message>
    <message>
        <source>the picture sent over HTTP</source>
        <translation>通过 HTTP 发送的图片</translation>
    </message>
    <message>
        <source>HTTP POST %1, %2</source>
        <translation>HTTP POST %1，%2</translation>
    </message>
    <message>
        <source>convert=&quot;%1&quot; is not valid: give %2.</source>
        <translation>convert=“%1”无效：请给出 %2。</translation>
    </message>
    <message>
        <source>fit=&quot;%1&quot; is not valid: give %2.</source>
        <translation>fit=“%1”无效：请给出 %2。</translation>
    </message>
    <message>
        <source>name=&quot;%1&quot; is no pattern: give %2.</source>
        <translation>name=“%1”不是测试图案：请给出 %2。</translation>
    </message>
</context>
<context>
    <name>HttpPageText</name>
    <message>
        <source>The display is connected.</source>
        <translation>显示器已连接。</translation>
    </message>
    <message>
        <source>The display is not connected: the service waits for it.</source>
        <translation>显示器未连接：服务正在等待它。</translation>
    </message>
    <message>
        <source>Frames sent: %1.</source>
        <translation>已发送帧数：%1。</translation>
    </message>
    <message>
        <source>Dots crc32 %1.</source>
        <translation>点阵 crc32 %1。</translation>
    </message>
    <message>
        <source>The service does not answer.</source>
        <translation>服务没有响应。</translation>
    </message>
    <message>
        <source>Sending…</source>
        <translation>正在发送…</translation>
    </message>
    <message>
        <source>Taken: it goes to the display after the frame in progress.</source>
        <translation>已接收：正在发送的帧结束后就会发到显示器。</translation>
    </message>
    <message>
        <source>Token:</source>
        <translation>令牌：</translation>
    </message>
    <message>
        <source>en</source>
        <translation>zh-CN</translation>
    </message>
    <message>
        <source>Morvane: %1</source>
        <translation>Morvane：%1</translation>
    </message>
    <message>
        <source>The frame the display shows</source>
        <translation>显示器正在显示的帧</translation>
    </message>
    <message>
        <source>Reading the display&apos;s state…</source>
        <translation>正在读取显示器状态…</translation>
    </message>
    <message>
        <source>A text to show:</source>
        <translation>要显示的文字：</translation>
    </message>
    <message>
        <source>Send the text</source>
        <translation>发送文字</translation>
    </message>
    <message>
        <source>A picture to show:</source>
        <translation>要显示的图片：</translation>
    </message>
    <message>
        <source>Send the picture</source>
        <translation>发送图片</translation>
    </message>
</context>
<context>
    <name>LayoutMessages</name>
    <message>
        <source>%1 or %2</source>
        <translation>%1 或 %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>a list</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>an object</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true 或 false</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>null</source>
        <translation>null</translation>
    </message>
    <message>
        <source>element %1</source>
        <translation>第 %1 个元素</translation>
    </message>
    <message>
        <source>element %1 (%2)</source>
        <translation>第 %1 个元素（%2）</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <source>Could not read the layout %1: %2.</source>
        <translation>无法读取布局文件 %1：%2。</translation>
    </message>
    <message>
        <source>%1 is a folder or a special file, not a layout file.</source>
        <translation>%1 是文件夹或特殊文件，不是布局文件。</translation>
    </message>
    <message>
        <source>The layout %1 is larger than the %2 KiB a layout may be.</source>
        <translation>布局文件 %1 超过了布局文件允许的 %2 KiB。</translation>
    </message>
    <message>
        <source>%1 is not valid JSON: %2 at byte %3.</source>
        <translation>%1 不是有效的 JSON：%2（第 %3 字节）。</translation>
    </message>
    <message>
        <source>The layout</source>
        <translation>布局</translation>
    </message>
    <message>
        <source>a layout is a JSON object with a list of elements: {&quot;elements&quot;: [{&quot;type&quot;: &quot;text&quot;, ...}, ...]}.</source>
        <translation>布局是一个带有元素列表的 JSON 对象：{&quot;elements&quot;: [{&quot;type&quot;: &quot;text&quot;, ...}, ...]}。</translation>
    </message>
    <message>
        <source>the layout has %1 elements; it may have at most %2.</source>
        <translation>布局有 %1 个元素；最多只能有 %2 个。</translation>
    </message>
    <message>
        <source>an element is an object such as {&quot;type&quot;: &quot;text&quot;, ...}.</source>
        <translation>元素应是对象，例如 {&quot;type&quot;: &quot;text&quot;, ...}。</translation>
    </message>
    <message>
        <source>it has no &quot;type&quot;; say which it is: %1.</source>
        <translation>它没有 &quot;type&quot;；请说明它是哪一种：%1。</translation>
    </message>
    <message>
        <source>there is no type &quot;%1&quot;; the types are %2.</source>
        <translation>没有“%1”这种类型；类型有 %2。</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;; a layout holds only &quot;elements&quot;.</source>
        <translation>未知的键“%1”；布局中只能有 &quot;elements&quot;。</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;; a %2 takes %3.</source>
        <translation>未知的键“%1”；%2 可用的键为 %3。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is missing.</source>
        <translation>缺少 &quot;%1&quot;。</translation>
    </message>
    <message>
        <source>it cannot be %1.</source>
        <translation>它不能是%1。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number.</source>
        <translation>“%1”不是数字。</translation>
    </message>
    <message>
        <source>%1 is not a whole number; it counts dots.</source>
        <translation>%1 不是整数；这里以点为单位计数。</translation>
    </message>
    <message>
        <source>%1 is too small; it takes %2 or more.</source>
        <translation>%1 太小；最小为 %2。</translation>
    </message>
    <message>
        <source>%1 is out of range; it takes %2 to %3.</source>
        <translation>%1 超出范围；可取 %2 到 %3。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a word it takes; it takes %2.</source>
        <translation>“%1”不是可用的取值；可用的有 %2。</translation>
    </message>
    <message>
        <source>{%1} has no value; give it with --set %1=VALUE or in the --values file.</source>
        <translation>{%1} 没有值；请用 --set %1=VALUE 或在 --values 文件中给出。</translation>
    </message>
    <message>
        <source>{%1} has no value; give it in the values file.</source>
        <translation>{%1} 没有值；请在值文件中给出。</translation>
    </message>
    <message>
        <source>with its placeholders filled it comes to more than %1 characters.</source>
        <translation>填入占位符后超过 %1 个字符。</translation>
    </message>
    <message>
        <source>the point %1, %2 (%3, %4) lies outside the frame of %5 x %6 dots, whose last dot is %7, %8.</source>
        <translation>点 %1, %2（%3, %4）位于 %5 x %6 点的画面之外，画面的最后一个点是 %7, %8。</translation>
    </message>
    <message>
        <source>its box (x %1, y %2, w %3, h %4) does not lie within the frame of %5 x %6 dots.</source>
        <translation>它的框（x %1，y %2，w %3，h %4）不在 %5 x %6 点的画面之内。</translation>
    </message>
    <message>
        <source>&quot;min&quot; (%1) must be less than &quot;max&quot; (%2).</source>
        <translation>&quot;min&quot;（%1）必须小于 &quot;max&quot;（%2）。</translation>
    </message>
    <message>
        <source>no font family &quot;%1&quot; is installed (fc-list lists those that are).</source>
        <translation>没有安装字体族“%1”（fc-list 可列出已安装的字体）。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not fit its box of %2 x %3 dots at %4 dots; give a smaller &quot;size&quot;, or &quot;fit&quot;.</source>
        <translation>“%1”以 %4 点的字号放不进 %2 x %3 点的框；请给出更小的 &quot;size&quot;，或用 &quot;fit&quot;。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; does not fit its box of %2 x %3 dots even at the smallest size; make the box larger or the text shorter.</source>
        <translation>“%1”即使用最小字号也放不进 %2 x %3 点的框；请把框放大或把文字缩短。</translation>
    </message>
    <message>
        <source>cut at the box&apos;s edge: %1</source>
        <translation>在框的边缘被截断：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n line(s) left out below the others</source>
        <translation>
            <numerusform>%n 行因放不下而被省略</numerusform>
        </translation>
    </message>
    <message>
        <source>the text does not all fit its box (%1).</source>
        <translation>文字没有全部放进框中（%1）。</translation>
    </message>
    <message>
        <source>Could not read the values file %1: %2.</source>
        <translation>无法读取值文件 %1：%2。</translation>
    </message>
    <message>
        <source>%1 is a folder or a special file, not a values file.</source>
        <translation>%1 是文件夹或特殊文件，不是值文件。</translation>
    </message>
    <message>
        <source>The values file %1 is larger than the %2 KiB it may be.</source>
        <translation>值文件 %1 超过了允许的 %2 KiB。</translation>
    </message>
    <message>
        <source>The values file %1 is not valid JSON: %2 at byte %3.</source>
        <translation>值文件 %1 不是有效的 JSON：%2（第 %3 字节）。</translation>
    </message>
    <message>
        <source>The values file %1 is not a JSON object such as {&quot;temp&quot;: 21.5, &quot;door&quot;: &quot;open&quot;}.</source>
        <translation>值文件 %1 不是 JSON 对象，例如 {&quot;temp&quot;: 21.5, &quot;door&quot;: &quot;open&quot;}。</translation>
    </message>
    <message>
        <source>The values file %1 gives &quot;%2&quot; %3; a value is text, a number, or true or false.</source>
        <translation>值文件 %1 给“%2”的值是%3；值只能是文字、数字或 true、false。</translation>
    </message>
    <message>
        <source>--set takes NAME=VALUE, the name made of letters, digits, &apos;_&apos;, &apos;-&apos; and &apos;.&apos;; it was given &quot;%1&quot;.</source>
        <translation>--set 的格式为 NAME=VALUE，名称由字母、数字、&apos;_&apos;、&apos;-&apos; 和 &apos;.&apos; 组成；给出的是“%1”。</translation>
    </message>
    <message>
        <source>A value is set as NAME=VALUE, the name made of letters, digits, &apos;_&apos;, &apos;-&apos; and &apos;.&apos;; &quot;%1&quot; is not.</source>
        <translation>值的格式为 NAME=VALUE，名称由字母、数字、&apos;_&apos;、&apos;-&apos; 和 &apos;.&apos; 组成；“%1”不符合。</translation>
    </message>
    <message>
        <source>There is no text for the QR code.</source>
        <translation>二维码没有文字内容。</translation>
    </message>
    <message>
        <source>The text is %1 bytes long (as UTF-8), more than a QR code holds: %2 bytes, or %3 digits.</source>
        <translation>文字长 %1 字节（UTF-8），超过了二维码的容量：%2 字节，或 %3 个数字。</translation>
    </message>
    <message>
        <source>The QR code needs %1 x %1 dots with its quiet zone, and there are only %2 x %2 dots for it.</source>
        <translation>二维码连同静区需要 %1 x %1 点，而可用的只有 %2 x %2 点。</translation>
    </message>
</context>
<context>
    <name>LocalDoor</name>
    <message>
        <source>send, process %1</source>
        <translation>send，进程 %1</translation>
    </message>
    <message>
        <source>send</source>
        <translation>send</translation>
    </message>
    <message>
        <source>The service takes frames only.</source>
        <translation>服务只接受帧。</translation>
    </message>
</context>
<context>
    <name>MainText</name>
    <message>
        <source>a window of yours holds it but does not answer</source>
        <translation>您的一个窗口占用了它，但没有应答</translation>
    </message>
    <message>
        <source>Warning: the window&apos;s socket %1 could not be made (%2); a second start will open a second window.</source>
        <translation>警告：无法建立窗口的套接字 %1（%2）；再次启动将打开第二个窗口。</translation>
    </message>
    <message>
        <source>Print the version and end.</source>
        <translation>显示版本号后退出。</translation>
    </message>
    <message>
        <source>Serial device of the display (default: the one used last; else the one USB serial adapter present; else %1).</source>
        <translation>显示设备的串口设备（默认：上次使用的设备；否则为唯一连接着的 USB 串口适配器；否则为 %1）。</translation>
    </message>
    <message>
        <source>Unknown command: %1</source>
        <translation>未知命令：%1</translation>
    </message>
    <message>
        <source>A picture to show in the source panel; a window already running takes it.</source>
        <translation>要在源图面板中显示的图片；若已有窗口在运行，则交给该窗口。</translation>
    </message>
    <message>
        <source>Sends pictures over a serial line to a monochrome graphic display.

Without a command the window starts. Commands (morvane COMMAND --help for each):</source>
        <translation>通过串行线路把图片发送到单色图形显示器。

不带命令时打开窗口。命令（各命令的说明见 morvane COMMAND --help）：</translation>
    </message>
    <message>
        <source>send one frame of a picture, no window needed</source>
        <translation>发送图片的一帧，无需窗口</translation>
    </message>
    <message>
        <source>list the serial ports and whether you may open them</source>
        <translation>列出串口以及您能否打开它们</translation>
    </message>
    <message>
        <source>turn a byte stream back into pictures</source>
        <translation>把字节流还原成图片</translation>
    </message>
    <message>
        <source>a virtual display to send to, without hardware</source>
        <translation>用于发送的虚拟显示器，无需硬件</translation>
    </message>
    <message>
        <source>own a display and show what every producer hands it</source>
        <translation>独占一台显示器，显示各个来源交给它的内容</translation>
    </message>
    <message>
        <source>list the displays kept under a name, for --display</source>
        <translation>列出以名字保存的显示器，供 --display 使用</translation>
    </message>
    <message>
        <source>The display kept under NAME (morvane displays lists them): its port and row delay, where not given here.</source>
        <translation>以 NAME 保存的显示器（morvane displays 会列出）：使用它的端口和行间停顿，此处给出的除外。</translation>
    </message>
    <message>
        <source>The service that owns %1 ended before the frame was sent.</source>
        <translation>占用 %1 的服务在帧发送之前就结束了。</translation>
    </message>
    <message>
        <source>The device %1 is gone: the service that owns it keeps the frame and sends it when the device is back.</source>
        <translation>设备 %1 已断开：占用它的服务保留这一帧，设备恢复后再发送。</translation>
    </message>
    <message>
        <source>The service that owns %1 is ending: the frame was not sent.</source>
        <translation>占用 %1 的服务正在结束：这一帧没有发送。</translation>
    </message>
    <message>
        <source>The service that owns %1 refused the frame: %2</source>
        <translation>占用 %1 的服务拒绝了这一帧：%2</translation>
    </message>
    <message>
        <source>Pause after each row, in milliseconds (0 to %1; default: as last chosen).</source>
        <translation>每行之后暂停的毫秒数（0 到 %1；默认：上次的选择）。</translation>
    </message>
    <message>
        <source>Unknown list: %1</source>
        <translation>未知的列表：%1</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>The %1 must hold a whole number from %2 to %3; it is empty.</source>
        <translation>%1必须填写 %2 到 %3 之间的整数；现在是空的。</translation>
    </message>
    <message>
        <source>The %1 must hold a whole number from %2 to %3; it holds &quot;%4&quot;.</source>
        <translation>%1必须填写 %2 到 %3 之间的整数；现在填的是“%4”。</translation>
    </message>
    <message>
        <source>width box (X)</source>
        <translation>宽度框（X）</translation>
    </message>
    <message>
        <source>height box (Y)</source>
        <translation>高度框（Y）</translation>
    </message>
    <message>
        <source>then press &quot;ok&quot; to open the port.</source>
        <translation>然后按“ok”打开端口。</translation>
    </message>
    <message>
        <source>The serial port %1 did not take the data. Check the device and its cable, then start the send again.</source>
        <translation>串口 %1 未接收数据。请检查设备及其电缆，然后重新开始发送。</translation>
    </message>
    <message>
        <source>The serial port %1 was not opened: %2</source>
        <translation>串口 %1 未打开：%2</translation>
    </message>
    <message>
        <source>Settings not applied to the serial port %1: %2</source>
        <translation>设置未应用到串口 %1：%2</translation>
    </message>
    <message>
        <source>The serial port %1 does not exist. Connect the device, %2 (Another device can be named with --port when the program starts.)</source>
        <translation>串口 %1 不存在。请连接设备，%2（启动程序时可以用 --port 指定其他设备。）</translation>
    </message>
    <message>
        <source>You may not use the serial port %1: your user must be in the &quot;dialout&quot; group (sudo usermod -aG dialout $USER, then log out and in again). After that, %2</source>
        <translation>您无权使用串口 %1：您的用户必须属于“dialout”组（sudo usermod -aG dialout $USER，然后注销并重新登录）。之后，%2</translation>
    </message>
    <message>
        <source>The serial port %1 is in use by another program. Close that program, %2</source>
        <translation>串口 %1 正被其他程序使用。请关闭该程序，%2</translation>
    </message>
    <message>
        <source>%1 is not a serial port (%2). Name the serial port of the device with --port when the program starts.</source>
        <translation>%1 不是串口（%2）。请在启动程序时用 --port 指定设备的串口。</translation>
    </message>
    <message>
        <source>The serial port %1 cannot be opened (%2). Check the device, %3</source>
        <translation>无法打开串口 %1（%2）。请检查设备，%3</translation>
    </message>
    <message>
        <source>the device refused the %1 &quot;%2&quot; (%3).</source>
        <translation>设备拒绝了%1“%2”（%3）。</translation>
    </message>
    <message>
        <source>the device does not take the %1 &quot;%2&quot;; it stays at &quot;%3&quot;.</source>
        <translation>设备不接受%1“%2”；仍为“%3”。</translation>
    </message>
    <message>
        <source>Settings not applied to the serial port %1: %2 The port keeps &quot;%3&quot;.</source>
        <translation>设置未应用到串口 %1：%2端口保持“%3”。</translation>
    </message>
    <message>
        <source>The serial port %1 stopped working (%2): the device was unplugged or hung up. Connect it again and press &quot;ok&quot; to reopen the port.</source>
        <translation>串口 %1 停止工作（%2）：设备已拔出或已挂断。请重新连接，然后按“ok”重新打开端口。</translation>
    </message>
    <message>
        <source>The serial port %1 is not open. Connect the device and press &quot;ok&quot; to open it.</source>
        <translation>串口 %1 未打开。请连接设备，然后按“ok”打开它。</translation>
    </message>
    <message>
        <source>The serial port %1 did not take the data: %2.</source>
        <translation>串口 %1 未接收数据：%2。</translation>
    </message>
    <message>
        <source>No settings were typed. Type the baud rate, parity, data bits and stop bits, separated by commas, as in %1.</source>
        <translation>没有输入设置。请输入波特率、校验、数据位和停止位，用逗号分隔，例如 %1。</translation>
    </message>
    <message>
        <source>The baud rate &quot;%1&quot; is not valid: type a whole number from 1 to 2147483647, such as 9600 or 115200.</source>
        <translation>波特率“%1”无效：请输入 1 到 2147483647 之间的整数，例如 9600 或 115200。</translation>
    </message>
    <message>
        <source>The parity &quot;%1&quot; is not valid: type n (none), e (even), o (odd), m (mark) or s (space).</source>
        <translation>校验“%1”无效：请输入 n（无）、e（偶）、o（奇）、m（标记）或 s（空格）。</translation>
    </message>
    <message>
        <source>The data bits &quot;%1&quot; are not valid: type 5, 6, 7 or 8.</source>
        <translation>数据位“%1”无效：请输入 5、6、7 或 8。</translation>
    </message>
    <message>
        <source>1.5 stop bits cannot be set on this system: type 1 or 2 for the stop bits.</source>
        <translation>此系统无法设置 1.5 个停止位：停止位请输入 1 或 2。</translation>
    </message>
    <message>
        <source>The stop bits &quot;%1&quot; are not valid: type 1 or 2.</source>
        <translation>停止位“%1”无效：请输入 1 或 2。</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>数据位</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>停止位</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>已关闭</translation>
    </message>
    <message>
        <source>The maker&apos;s web page %1 could not be opened: this desktop has no web browser set up to open it.</source>
        <translation>无法打开制造商的网页 %1：此桌面没有设置可打开它的网页浏览器。</translation>
    </message>
    <message>
        <source>Right-click the port settings to pick the port.</source>
        <translation>请右键单击通讯设置选择端口。</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read, so it was moved to %2; the settings start afresh.</source>
        <translation>无法读取设置文件 %1，已将其移到 %2；设置从头开始。</translation>
    </message>
    <message>
        <source>The settings file %1 could not be read, nor moved aside; the settings start afresh.</source>
        <translation>无法读取设置文件 %1，也无法将其移开；设置从头开始。</translation>
    </message>
    <message>
        <source>The serial device remembered in %1 is not a usable path (too long, or with control characters), so it was forgotten. %2</source>
        <translation>%1 中记住的串口设备不是可用的路径（太长或含有控制字符），已被忘记。%2</translation>
    </message>
    <message>
        <source>The remembered serial device %1 is not a device but a file, a folder or something else, so it was forgotten. %2</source>
        <translation>记住的串口设备 %1 不是设备，而是文件、文件夹或其他东西，已被忘记。%2</translation>
    </message>
    <message>
        <source>&apos;morvane ports&apos; lists the serial ports.</source>
        <translation>“morvane ports”会列出各个串口。</translation>
    </message>
    <message>
        <source>The serial port %1 did not take the data. Check the device and its cable, then run the command again.</source>
        <translation>串口 %1 未接收数据。请检查设备及其电缆，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>The serial port %1 does not exist. Connect the device, or name its serial port with --port; %2</source>
        <translation>串口 %1 不存在。请连接设备，或用 --port 指定它的串口；%2</translation>
    </message>
    <message>
        <source>You may not use the serial port %1: your user must be in the &quot;dialout&quot; group (sudo usermod -aG dialout $USER, then log out and in again). &apos;morvane ports&apos; tells which ports you may open.</source>
        <translation>您无权使用串口 %1：您的用户必须属于“dialout”组（sudo usermod -aG dialout $USER，然后注销并重新登录）。“morvane ports”会说明您可以打开哪些串口。</translation>
    </message>
    <message>
        <source>The serial port %1 is in use by another program. Close that program and run the command again, or name another port with --port.</source>
        <translation>串口 %1 正被其他程序使用。请关闭该程序后重新运行该命令，或用 --port 指定其他串口。</translation>
    </message>
    <message>
        <source>%1 is not a serial port (%2). Name the serial port of the device with --port; %3</source>
        <translation>%1 不是串口（%2）。请用 --port 指定设备的串口；%3</translation>
    </message>
    <message>
        <source>The serial port %1 cannot be opened (%2). Check the device, then run the command again.</source>
        <translation>无法打开串口 %1（%2）。请检查设备，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>The serial port %1 was not opened: %2 Give other --settings.</source>
        <translation>串口 %1 未打开：%2请用 --settings 给出其他设置。</translation>
    </message>
    <message>
        <source>The serial port %1 stopped working (%2): the device was unplugged or hung up. Connect it again and run the command again.</source>
        <translation>串口 %1 停止工作（%2）：设备已拔出或已挂断。请重新连接，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>The serial port %1 is not open. Connect the device and run the command again.</source>
        <translation>串口 %1 未打开。请连接设备，然后重新运行该命令。</translation>
    </message>
    <message>
        <source>then press &quot;ok&quot; to connect again.</source>
        <translation>然后按“ok”重新连接。</translation>
    </message>
    <message>
        <source>then run the command again.</source>
        <translation>然后再次运行该命令。</translation>
    </message>
    <message>
        <source>%1 names no port: %2</source>
        <translation>%1 不是可用的端口：%2</translation>
    </message>
    <message>
        <source>The port %1 cannot be reached (%2). Check that the machine is on and that its port server (ser2net) listens on that port, %3</source>
        <translation>无法连接端口 %1（%2）。请检查该机器已开机，且其端口服务（ser2net）在该端口上监听，%3</translation>
    </message>
    <message>
        <source>The port %1 cannot be reached: its machine did not answer within %2 s. Check the host&apos;s name and the network, %3</source>
        <translation>无法连接端口 %1：其机器在 %2 秒内没有应答。请检查主机名和网络，%3</translation>
    </message>
    <message>
        <source>The connection to the port %1 was lost (%2): the port server stopped or the network went away. Check the far machine, %3</source>
        <translation>与端口 %1 的连接已断开（%2）：端口服务已停止或网络已中断。请检查远端机器，%3</translation>
    </message>
    <message>
        <source>The server at %1 does not set serial lines (it refused RFC 2217 COM-PORT control). Give its port as socket://, or let its ser2net accept telnet(rfc2217).</source>
        <translation>%1 处的服务器不设置串口线路（它拒绝了 RFC 2217 COM-PORT 控制）。请以 socket:// 指定其端口，或让其 ser2net 接受 telnet(rfc2217)。</translation>
    </message>
    <message>
        <source>The server at %1 did not answer the %2 &quot;%3&quot; within %4 s; the port was not used.</source>
        <translation>%1 处的服务器在 %4 秒内没有应答%2“%3”；未使用该端口。</translation>
    </message>
    <message>
        <source>%1 carries only the bytes: its line settings are set on its server (the connector of ser2net). Give the port as rfc2217:// to set them from here.</source>
        <translation>%1 只传送字节：其线路设置由其服务器设定（ser2net 的 connector）。要从这里设置，请以 rfc2217:// 指定端口。</translation>
    </message>
    <message>
        <source>The port %1 was not used: its server does not take the %2 &quot;%3&quot;; it says &quot;%4&quot;.</source>
        <translation>未使用端口 %1：其服务器不接受%2“%3”；它回复“%4”。</translation>
    </message>
    <message>
        <source>Settings not applied to the port %1: its server does not take the %2 &quot;%3&quot;; it says &quot;%4&quot;. The port keeps &quot;%5&quot;.</source>
        <translation>设置未应用到端口 %1：其服务器不接受%2“%3”；它回复“%4”。端口保持“%5”。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no kind of port; give %2.</source>
        <translation>“%1”不是一种端口；请给出 %2。</translation>
    </message>
    <message>
        <source>the host is missing; give %1.</source>
        <translation>缺少主机；请给出 %1。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no host name or address (an IPv6 address goes in brackets: [::1]).</source>
        <translation>“%1”不是主机名或地址（IPv6 地址需放在方括号中：[::1]）。</translation>
    </message>
    <message>
        <source>the TCP port is missing; give %1.</source>
        <translation>缺少 TCP 端口；请给出 %1。</translation>
    </message>
    <message>
        <source>the TCP port &quot;%1&quot; is not a number from 1 to 65535.</source>
        <translation>TCP 端口“%1”不是 1 到 65535 之间的数字。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; after the port means nothing here; give %2.</source>
        <translation>端口后的“%1”在此没有意义；请给出 %2。</translation>
    </message>
    <message>
        <source>set on the server</source>
        <translation>由服务器设定</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 或 %2</translation>
    </message>
    <message>
        <source>, </source>
        <comment>between choices</comment>
        <translation>、</translation>
    </message>
    <message>
        <source>threshold=N (N from 0 to 255)</source>
        <translation>threshold=N（N 为 0 到 255）</translation>
    </message>
    <message numerus="yes">
        <source>The send stopped after %n row(s) had been handed to the serial port; the device may have received fewer.</source>
        <translation>
            <numerusform>发送在 %n 行交给串口后停止；设备收到的可能更少。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The settings &quot;%1&quot; have %n field(s); type four, separated by commas: baud rate, parity, data bits and stop bits, as in %2.</source>
        <translation>
            <numerusform>设置“%1”有 %n 项；请输入四项，用逗号分隔：波特率、校验、数据位和停止位，例如 %2。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MqttDoor</name>
    <message>
        <source>libmosquitto cannot start.</source>
        <translation>libmosquitto 无法启动。</translation>
    </message>
    <message>
        <source>libmosquitto cannot make a client (%1).</source>
        <translation>libmosquitto 无法创建客户端（%1）。</translation>
    </message>
    <message>
        <source>the layout published over MQTT</source>
        <translation>通过 MQTT 发布的布局</translation>
    </message>
    <message>
        <source>published over MQTT</source>
        <translation>通过 MQTT 发布的</translation>
    </message>
    <message>
        <source>the picture published on %1</source>
        <translation>发布在 %1 上的图片</translation>
    </message>
    <message>
        <source>MQTT %1</source>
        <translation>MQTT %1</translation>
    </message>
    <message>
        <source>The message of %1 bytes is larger than %2: it is ignored.</source>
        <translation>%1 字节的消息大于 %2：已忽略。</translation>
    </message>
    <message>
        <source>The text is not UTF-8.</source>
        <translation>文字不是 UTF-8 编码。</translation>
    </message>
    <message>
        <source>The text is longer than %1 characters.</source>
        <translation>文字超过 %1 个字符。</translation>
    </message>
    <message>
        <source>The text is empty: send the words to show.</source>
        <translation>文字为空：请发送要显示的文字。</translation>
    </message>
    <message>
        <source>The message holds no picture.</source>
        <translation>消息中没有图片。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no pattern: give checker, stripes, border, grid, ramp, corners, black or white.</source>
        <translation>“%1”不是测试图案：请给出 checker、stripes、border、grid、ramp、corners、black 或 white。</translation>
    </message>
    <message>
        <source>A layout sent over MQTT names no files of this machine: leave out its picture element (element %1).</source>
        <translation>通过 MQTT 发送的布局不能引用本机的文件：请去掉其中的图片元素（第 %1 个元素）。</translation>
    </message>
    <message>
        <source>No layout has been shown yet: publish one on %1 first.</source>
        <translation>还没有显示过布局：请先在 %1 上发布一个布局。</translation>
    </message>
</context>
<context>
    <name>OneMessageBox</name>
    <message numerus="yes">
        <source>… and %n more like these.</source>
        <translation>
            <numerusform>……另有 %n 条类似消息。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PictureMessages</name>
    <message>
        <source>its dots cannot be decoded</source>
        <translation>其像素无法解码</translation>
    </message>
    <message>
        <source>its header gives no valid size</source>
        <translation>其文件头没有给出有效的尺寸</translation>
    </message>
    <message>
        <source>its header and its dots disagree</source>
        <translation>其文件头与像素数据不一致</translation>
    </message>
    <message>
        <source>the BMP header is cut short</source>
        <translation>BMP 文件头不完整</translation>
    </message>
    <message>
        <source>the BMP header gives no valid size</source>
        <translation>BMP 文件头没有给出有效的尺寸</translation>
    </message>
    <message>
        <source>the BMP header is inconsistent</source>
        <translation>BMP 文件头前后矛盾</translation>
    </message>
    <message>
        <source>the BMP colour table is damaged</source>
        <translation>BMP 颜色表已损坏</translation>
    </message>
    <message>
        <source>its pixel data is cut short</source>
        <translation>其像素数据不完整</translation>
    </message>
    <message>
        <source>its run-length pixel data is cut short</source>
        <translation>其行程编码像素数据不完整</translation>
    </message>
    <message>
        <source>its run-length pixel data paints outside the picture</source>
        <translation>其行程编码像素数据画到了图片之外</translation>
    </message>
    <message>
        <source>its GIF data is cut short</source>
        <translation>其 GIF 数据不完整</translation>
    </message>
    <message>
        <source>its GIF data holds no picture</source>
        <translation>其 GIF 数据中没有图片</translation>
    </message>
    <message>
        <source>its GIF data is damaged</source>
        <translation>其 GIF 数据已损坏</translation>
    </message>
    <message>
        <source>its JPEG data is cut short</source>
        <translation>其 JPEG 数据不完整</translation>
    </message>
    <message>
        <source>its JPEG data is damaged</source>
        <translation>其 JPEG 数据已损坏</translation>
    </message>
    <message>
        <source>its JPEG data is damaged, the decoder says &quot;%1&quot;</source>
        <translation>其 JPEG 数据已损坏，解码器报告“%1”</translation>
    </message>
    <message>
        <source>the file is no longer there (it was moved or deleted after the list was read); press RE to read the picture folder again</source>
        <translation>文件已不在原处（读取列表后被移动或删除了）；请按 RE 重新读取图片文件夹</translation>
    </message>
    <message>
        <source>it is a folder or a special file, not a picture file; pick a picture file</source>
        <translation>它是文件夹或特殊文件，不是图片文件；请选择一个图片文件</translation>
    </message>
    <message>
        <source>the file cannot be read (%1); check that you may read it</source>
        <translation>无法读取该文件（%1）；请检查您是否有权读取它</translation>
    </message>
    <message>
        <source>the file holds %1 MB, more than the %2 MB a picture may have; make it smaller first</source>
        <translation>该文件有 %1 MB，超过了图片允许的 %2 MB；请先把它缩小</translation>
    </message>
    <message>
        <source>the file is empty; pick another picture</source>
        <translation>该文件是空的；请选择其他图片</translation>
    </message>
    <message>
        <source>the file holds no picture (no BMP, GIF, JPEG, PNG, WebP or SVG data)</source>
        <translation>该文件中没有图片（没有 BMP、GIF、JPEG、PNG、WebP 或 SVG 数据）</translation>
    </message>
    <message>
        <source>it is a picture in %1 format, and only BMP, GIF, JPEG, PNG, WebP and SVG pictures can be loaded; save it in one of those formats</source>
        <translation>它是 %1 格式的图片，而只能载入 BMP、GIF、JPEG、PNG、WebP 和 SVG 图片；请把它另存为其中一种格式</translation>
    </message>
    <message>
        <source>its BMP header is of a rare kind that cannot be loaded; save it again as a 24-bit BMP or as PNG</source>
        <translation>其 BMP 文件头属于无法载入的罕见类型；请重新保存为 24 位 BMP 或 PNG</translation>
    </message>
    <message>
        <source>its BMP depth or compression is of a rare kind that cannot be loaded; save it again as a 24-bit BMP or as PNG</source>
        <translation>其 BMP 色深或压缩方式属于无法载入的罕见类型；请重新保存为 24 位 BMP 或 PNG</translation>
    </message>
    <message>
        <source>the file is damaged (%1); save it again from the program that made it</source>
        <translation>该文件已损坏（%1）；请用生成它的程序重新保存</translation>
    </message>
    <message>
        <source>the picture is %1 x %2 dots, larger than the %3 dots a side and %4 million dots in all that can be loaded; make it smaller first</source>
        <translation>该图片为 %1 x %2 点，超出了可载入的上限（每边 %3 点、总共 %4 百万点）；请先把它缩小</translation>
    </message>
    <message>
        <source>it would take too long to draw: the SVG drawing is made of more than %1 elements; simplify it or save it as PNG</source>
        <translation>绘制将耗时过长：该 SVG 图由超过 %1 个元素组成；请简化它或另存为 PNG</translation>
    </message>
    <message>
        <source>it would take too long to load: its JPEG data is made of more than %1 scans, where a picture needs a few dozen at most; save it again from the program that made it</source>
        <translation>载入将耗时过长：其 JPEG 数据由超过 %1 次扫描组成，而一张图片最多只需几十次；请用生成它的程序重新保存</translation>
    </message>
    <message>
        <source>it would take too long to load: its PNG image data unpacks to more than the %1 bytes that its %2 x %3 dots need; save it again from the program that made it</source>
        <translation>载入将耗时过长：其 PNG 图像数据解压后超过了 %2 x %3 点所需的 %1 字节；请用生成它的程序重新保存</translation>
    </message>
    <message>
        <source>The picture folder &quot;%1&quot; could not be created: %2. Create the folder yourself (or make room for it), then start the program again; until then the picture list stays empty.</source>
        <translation>无法创建图片文件夹“%1”：%2。请自行创建该文件夹（或腾出空间），然后重新启动程序；在此之前图片列表保持为空。</translation>
    </message>
    <message>
        <source>Cannot load the picture &quot;%1&quot;: %2.</source>
        <translation>无法载入图片“%1”：%2。</translation>
    </message>
    <message>
        <source>a file of that name is in its place; rename or move that file</source>
        <translation>该位置有一个同名文件；请重命名或移走该文件</translation>
    </message>
    <message>
        <source>a link of that name is in its place and leads nowhere; remove that link</source>
        <translation>该位置有一个同名链接，且指向不存在的目标；请删除该链接</translation>
    </message>
    <message numerus="yes">
        <source>%n picture file(s) in the picture folder &quot;%1&quot; cannot be opened (%2) and are left out of the list; check that you may open that folder and its files.</source>
        <translation>
            <numerusform>图片文件夹“%1”中有 %n 个图片文件无法打开（%2），未列入列表；请检查您是否有权打开该文件夹及其中的文件。</numerusform>
        </translation>
    </message>
    <message>
        <source>there is no such file; check the file&apos;s name</source>
        <translation>没有这个文件；请检查文件名</translation>
    </message>
    <message>
        <source>The picture folder %1 was created.</source>
        <translation>图片文件夹为：%1创建成功!</translation>
    </message>
    <message>
        <source>its PNG data is cut short</source>
        <translation>其 PNG 数据不完整</translation>
    </message>
    <message>
        <source>its dots name colours that its colour table does not have</source>
        <translation>其像素引用了颜色表中没有的颜色</translation>
    </message>
    <message>
        <source>it would take too long to load: the images of its first frame hold more than %1 million dots in all; save it again with fewer or smaller images</source>
        <translation>载入将耗时过长：其第一帧的图像总共超过 %1 百万点；请用更少或更小的图像重新保存</translation>
    </message>
    <message numerus="yes">
        <source>it would take too long to show whole: its images hold more than %1 million dots in all, and only its first %n frame(s) come within that; save it again with fewer or smaller frames</source>
        <translation>
            <numerusform>完整显示将耗时过长：其图像总共超过 %1 百万点，只有前 %n 帧在此之内；请用更少或更小的帧重新保存</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PortMenu</name>
    <message>
        <source>you are not in the &quot;dialout&quot; group</source>
        <translation>您不在“dialout”组中</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>cannot be opened: %1</source>
        <translation>无法打开：%1</translation>
    </message>
    <message>
        <source>Other device…</source>
        <translation>其他设备…</translation>
    </message>
    <message>
        <source>Pause after each row</source>
        <translation>每行之后暂停</translation>
    </message>
    <message>
        <source>No pause</source>
        <translation>不暂停</translation>
    </message>
    <message>
        <source>Pace</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>As fast as the line takes it</source>
        <translation>线路能收多快就发多快</translation>
    </message>
    <message>
        <source>Nominal: 65,000 dots a second</source>
        <translation>标称：每秒 65,000 点</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> 毫秒</translation>
    </message>
</context>
<context>
    <name>PortsText</name>
    <message>
        <source>your user must be in the &quot;dialout&quot; group (sudo usermod -aG dialout $USER, then log out and in again)</source>
        <translation>您的用户必须属于“dialout”组（sudo usermod -aG dialout $USER，然后注销并重新登录）</translation>
    </message>
    <message>
        <source>Lists the serial ports of this machine and whether you may open them.</source>
        <translation>列出本机的串口以及您能否打开它们。</translation>
    </message>
    <message>
        <source>Print a JSON array, for scripts.</source>
        <translation>输出 JSON 数组，供脚本使用。</translation>
    </message>
    <message>
        <source>&quot;ports&quot; takes no arguments.</source>
        <translation>“ports”不接受参数。</translation>
    </message>
    <message>
        <source>No serial ports were found. Connect the device; a USB adapter shows as /dev/ttyUSB0 or /dev/ttyACM0.</source>
        <translation>没有找到串口。请连接设备；USB 适配器显示为 /dev/ttyUSB0 或 /dev/ttyACM0。</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <source>  you may not open it: %1</source>
        <translation>  您无权打开它：%1</translation>
    </message>
</context>
<context>
    <name>ProfileMessages</name>
    <message>
        <source>give the display&apos;s serial device, such as /dev/ttyUSB0</source>
        <translation>请给出显示器的串口设备，例如 /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>give baud rate, parity, data bits and stop bits, such as 115200,n,8,1</source>
        <translation>请给出波特率、校验位、数据位和停止位，例如 115200,n,8,1</translation>
    </message>
    <message>
        <source>give WxH, W from %1 to %2 and H from %3 to %4, such as %5x%6</source>
        <translation>请给出 WxH，W 为 %1 到 %2，H 为 %3 到 %4，例如 %5x%6</translation>
    </message>
    <message>
        <source>give true or false</source>
        <translation>请给出 true 或 false</translation>
    </message>
    <message>
        <source>give 0, 90, 180 or 270</source>
        <translation>请给出 0、90、180 或 270</translation>
    </message>
    <message>
        <source>give milliseconds from 0 to 1000</source>
        <translation>请给出 0 到 1000 之间的毫秒数</translation>
    </message>
    <message>
        <source>give a port, or an address and a port, such as 8080</source>
        <translation>请给出端口，或地址加端口，例如 8080</translation>
    </message>
    <message>
        <source>give a file&apos;s path</source>
        <translation>请给出文件路径</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no display&apos;s name: a name is letters, digits, &apos;-&apos;, &apos;_&apos; and &apos;.&apos;.</source>
        <translation>“%1”不能作为显示器的名字：名字由字母、数字、“-”、“_”和“.”组成。</translation>
    </message>
    <message>
        <source>There is no display &quot;%1&quot;: make %2 (&apos;morvane displays&apos; lists the displays there are).</source>
        <translation>没有名为“%1”的显示器：请创建 %2（“morvane displays”会列出已有的显示器）。</translation>
    </message>
    <message>
        <source>The display file %1 cannot be read: write it as lines of key=value.</source>
        <translation>无法读取显示器文件 %1：请把它写成 key=value 的行。</translation>
    </message>
    <message>
        <source>The display file %1: %2=%3 is not valid; %4.</source>
        <translation>显示器文件 %1：%2=%3 无效；%4。</translation>
    </message>
    <message>
        <source>The display file %1: the key &quot;%2&quot; is not known; a display file takes %3.</source>
        <translation>显示器文件 %1：键“%2”未知；显示器文件接受的键有 %3。</translation>
    </message>
    <message>
        <source>The display file %1 names no port: add port= and the display&apos;s serial device.</source>
        <translation>显示器文件 %1 没有指定端口：请加上 port= 和显示器的串口设备。</translation>
    </message>
    <message>
        <source>give nominal or line</source>
        <translation>请给出 nominal 或 line</translation>
    </message>
</context>
<context>
    <name>SendText</name>
    <message>
        <source>Sent %1 rows (%2 bytes) to %3 in %4 s.</source>
        <translation>已在 %4 秒内把 %1 行（%2 字节）发送到 %3。</translation>
    </message>
    <message>
        <source>Port settings: baud rate, parity, data bits, stop bits (default: %1).</source>
        <translation>端口设置：波特率、校验、数据位、停止位（默认：%1）。</translation>
    </message>
    <message>
        <source>Send a black dot as 1 (the inverted mode).</source>
        <translation>把黑点发送为 1（反色模式）。</translation>
    </message>
    <message>
        <source>Write the bytes to FILE instead of a port, without pacing (- is standard output).</source>
        <translation>把字节写入 FILE 而不是端口，不限速（- 表示标准输出）。</translation>
    </message>
    <message>
        <source>Print nothing but errors.</source>
        <translation>只输出错误。</translation>
    </message>
    <message>
        <source>How dots become black: exact (only pure black, the default), threshold[=N], floyd, atkinson or bayer.</source>
        <translation>点如何变为黑点：exact（只有纯黑，默认）、threshold[=N]、floyd、atkinson 或 bayer。</translation>
    </message>
    <message>
        <source>Turn the picture clockwise: 0, 90, 180 or 270.</source>
        <translation>顺时针旋转图片：0、90、180 或 270。</translation>
    </message>
    <message>
        <source>Swap left and right (after the rotation).</source>
        <translation>左右对调（在旋转之后）。</translation>
    </message>
    <message>
        <source>Name the picture to send.</source>
        <translation>请指定要发送的图片。</translation>
    </message>
    <message>
        <source>The rotation &quot;%1&quot; is not valid: give 0, 90, 180 or 270.</source>
        <translation>旋转“%1”无效：请给出 0、90、180 或 270。</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>The output file %1 cannot be written (%2).</source>
        <translation>无法写入输出文件 %1（%2）。</translation>
    </message>
    <message>
        <source>Interrupted: the send to %1 stopped after %2 of %3 rows; nothing more was written.</source>
        <translation>已中断：向 %1 的发送在 %3 行中的第 %2 行后停止；没有再写入任何内容。</translation>
    </message>
    <message>
        <source>The output file %1 could not be written (%2).</source>
        <translation>未能写入输出文件 %1（%2）。</translation>
    </message>
    <message>
        <source>%1/%2 rows to %3  %4 bytes  %5 B/s  %6 s left</source>
        <translation>%1/%2 行，发往 %3  %4 字节  %5 B/s  剩余 %6 秒</translation>
    </message>
    <message>
        <source>Warning: nothing will show dark. As drawn (the default) only pure black is sent as black, and this picture has no pure black dot in the frame. Convert it: --convert floyd for photos, --convert threshold for drawings and screenshots.</source>
        <translation>警告：不会有任何点显示为深色。按原样（默认）只有纯黑才作为黑色发送，而这张图片在画面内没有纯黑的点。请转换它：照片用 --convert floyd，图画和截图用 --convert threshold。</translation>
    </message>
    <message>
        <source>Serial device of the display (default: the one the window used last; else the one USB serial adapter present; else %1).</source>
        <translation>显示设备的串口设备（默认：窗口上次使用的设备；否则为唯一连接着的 USB 串口适配器；否则为 %1）。</translation>
    </message>
    <message>
        <source>Converted modes: brighter or darker, -100 to 100 (default 0; each 25 doubles or halves the light).</source>
        <translation>转换模式：调亮或调暗，-100 到 100（默认 0；每 25 使光加倍或减半）。</translation>
    </message>
    <message>
        <source>Converted modes: more or less contrast, -100 to 100 (default 0).</source>
        <translation>转换模式：增加或降低对比度，-100 到 100（默认 0）。</translation>
    </message>
    <message>
        <source>Converted modes: gamma, 0.2 to 5 (default 1; above 1 lifts the mid-tones).</source>
        <translation>转换模式：伽马值，0.2 到 5（默认 1；大于 1 提亮中间调）。</translation>
    </message>
    <message>
        <source>Converted modes: stretch the picture&apos;s own range, its darkest 0.5 % of dots to black and brightest 0.5 % to white.</source>
        <translation>转换模式：拉伸图片自身的明暗范围，最暗的 0.5 % 的点变黑，最亮的 0.5 % 变白。</translation>
    </message>
    <message>
        <source>Text: left, centre (the default) or right.</source>
        <translation>文字：left（靠左）、centre（居中，默认）或 right（靠右）。</translation>
    </message>
    <message>
        <source>Text: the font size in dots, %1 to %2 (default: the largest that fits).</source>
        <translation>文字：字号，以点计，%1 到 %2（默认：放得下的最大字号）。</translation>
    </message>
    <message>
        <source>%1 sends no picture: leave out &quot;%2&quot;.</source>
        <translation>%1 不发送图片：请去掉“%2”。</translation>
    </message>
    <message>
        <source>--%1 applies to pictures, not to --%2.</source>
        <translation>--%1 只用于图片，不能与 --%2 一起用。</translation>
    </message>
    <message>
        <source>--%1 &quot;%2&quot; is not valid: give a whole number from -100 to 100.</source>
        <translation>--%1“%2”无效：请给出 -100 到 100 之间的整数。</translation>
    </message>
    <message>
        <source>--gamma &quot;%1&quot; is not valid: give a number from 0.2 to 5, such as 1.8.</source>
        <translation>--gamma“%1”无效：请给出 0.2 到 5 之间的数，例如 1.8。</translation>
    </message>
    <message>
        <source>--%1 changes the converted modes only; add --convert floyd (or threshold, atkinson, bayer).</source>
        <translation>--%1 只作用于转换模式；请加上 --convert floyd（或 threshold、atkinson、bayer）。</translation>
    </message>
    <message>
        <source>--%1 applies to --text only.</source>
        <translation>--%1 只用于 --text。</translation>
    </message>
    <message>
        <source>--align &quot;%1&quot; is not valid: give left, centre or right.</source>
        <translation>--align“%1”无效：请给出 left、centre 或 right。</translation>
    </message>
    <message>
        <source>--font-size &quot;%1&quot; is not valid: give dots from %2 to %3.</source>
        <translation>--font-size“%1”无效：请给出 %2 到 %3 之间的点数。</translation>
    </message>
    <message>
        <source>--text: the text on standard input is longer than %1 characters.</source>
        <translation>--text：标准输入上的文字超过 %1 个字符。</translation>
    </message>
    <message>
        <source>--text is longer than %1 characters.</source>
        <translation>--text 超过 %1 个字符。</translation>
    </message>
    <message>
        <source>--text is empty: give the words to show.</source>
        <translation>--text 为空：请给出要显示的文字。</translation>
    </message>
    <message>
        <source>Warning: &quot;%1&quot; does not fit the frame&apos;s width at %2 dots; it is cut at the edge.</source>
        <translation>警告：字号 %2 点时“%1”超出画面宽度，在边缘处截断。</translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n line(s) of the text do not fit the frame at %1 dots and are left out.</source>
        <translation>
            <numerusform>警告：字号 %1 点时文字有 %n 行放不进画面，已略去。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Interrupted after %n whole frame(s) to %1.</source>
        <translation>
            <numerusform>已中断：已向 %1 发送 %n 个完整的帧。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 has %n frame(s): there is no frame %2.</source>
        <translation>
            <numerusform>%1 共有 %n 帧：没有第 %2 帧。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 The watch goes on.</source>
        <translation>%1 跟踪继续进行。</translation>
    </message>
    <message>
        <source>Pictures: send only frame N of an animation (from 1).</source>
        <translation>图片：只发送动画的第 N 帧（从 1 起）。</translation>
    </message>
    <message>
        <source>Standard input (-) can be read once only.</source>
        <translation>标准输入（-）只能读取一次。</translation>
    </message>
    <message>
        <source>--watch follows one picture: name one only.</source>
        <translation>--watch 只跟踪一张图片：请只指定一张。</translation>
    </message>
    <message>
        <source>--watch follows a file: standard input (-) cannot be watched.</source>
        <translation>--watch 跟踪的是文件：标准输入（-）无法跟踪。</translation>
    </message>
    <message>
        <source>--watch sends when the file changes: leave out --loop and --interval.</source>
        <translation>--watch 在文件改变时发送：请去掉 --loop 和 --interval。</translation>
    </message>
    <message>
        <source>--loop and --watch never end: send to a port, or to standard output (-o -), not to a file.</source>
        <translation>--loop 和 --watch 不会自行结束：请发送到端口或标准输出（-o -），不要写入文件。</translation>
    </message>
    <message>
        <source>--interval &quot;%1&quot; is not valid: give seconds from 0 to %2, such as 0.5.</source>
        <translation>--interval “%1”无效：请给出 0 到 %2 之间的秒数，例如 0.5。</translation>
    </message>
    <message>
        <source>--frame &quot;%1&quot; is not valid: give a frame number from 1.</source>
        <translation>--frame “%1”无效：请给出从 1 起的帧号。</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>标准输入</translation>
    </message>
    <message>
        <source>Standard input holds more than %1 MiB: that is no picture to send.</source>
        <translation>标准输入的内容超过 %1 MiB：这不是可发送的图片。</translation>
    </message>
    <message>
        <source>Sends pictures to the display, as the window would: a frame each, an animation frame by frame.</source>
        <translation>像窗口那样把图片发送到显示器：每张一帧，动画逐帧发送。</translation>
    </message>
    <message>
        <source>The pictures (BMP, GIF, JPEG, PNG, WebP or SVG), in turn; - reads one from standard input.</source>
        <translation>依次发送的图片（BMP、GIF、JPEG、PNG、WebP 或 SVG）；- 表示从标准输入读取一张。</translation>
    </message>
    <message>
        <source>Send TEXT instead of a picture, black on white (\n or a line break starts a new line; - reads it from standard input). Given again, the texts are sent in turn.</source>
        <translation>发送文字 TEXT 而不是图片，白底黑字（\n 或换行开始新的一行；- 表示从标准输入读取）。多次给出时，依次发送各段文字。</translation>
    </message>
    <message>
        <source>Send the text of FILE (UTF-8), as --text sends its text; with --watch, again each time the file changes.</source>
        <translation>发送文件 FILE（UTF-8）中的文字，如同 --text 发送其文字；加 --watch 时，每当文件改变就再发送一次。</translation>
    </message>
    <message>
        <source>Pictures and texts: the pause from the end of one frame to the start of the next, in seconds (default 0; an animation&apos;s own delays unless given).</source>
        <translation>图片和文字：从一帧结束到下一帧开始的间隔，单位为秒（默认 0；未指定时动画使用其自身的延时）。</translation>
    </message>
    <message>
        <source>Pictures and texts: start again after the last, until interrupted.</source>
        <translation>图片和文字：发完最后一帧后从头再来，直到被中断。</translation>
    </message>
    <message>
        <source>Send the picture (or --text-file), then again each time its file changes, until interrupted.</source>
        <translation>发送图片（或 --text-file），之后每当其文件改变就再发送一次，直到被中断。</translation>
    </message>
    <message>
        <source>The frame size &quot;%1&quot; is not valid: give it as WxH, W from %2 to %3 and H from %4 to %5, such as %6x%7.</source>
        <translation>画面尺寸“%1”无效：请按 WxH 给出，W 为 %2 到 %3，H 为 %4 到 %5，例如 %6x%7。</translation>
    </message>
    <message>
        <source>Text: the font family, with one of its styles if wanted, such as &quot;DejaVu Sans Bold&quot; (default: a font made for pixels from %1 to %2 dots, a plain sans at other sizes).</source>
        <translation>文字：字体族，需要时可带其中一种样式，例如“DejaVu Sans Bold”（默认：%1 到 %2 点用为像素设计的点阵字体，其他大小用简洁的无衬线字体）。</translation>
    </message>
    <message>
        <source>Text: bold letters (a font without a bold face is drawn with wider strokes).</source>
        <translation>文字：粗体（没有粗体字形的字体以加宽笔画绘制）。</translation>
    </message>
    <message>
        <source>Text: keep DOTS clear along each edge of the frame, 0 to %1 (default 0).</source>
        <translation>文字：在画面每条边留出 DOTS 点空白，0 到 %1（默认 0）。</translation>
    </message>
    <message>
        <source>--margin &quot;%1&quot; is not valid: give dots from 0 to %2.</source>
        <translation>--margin“%1”无效：请给出 0 到 %2 之间的点数。</translation>
    </message>
    <message>
        <source>--font &quot;%1&quot; is not installed: give an installed family, with one of its styles if wanted, such as &quot;DejaVu Sans Bold&quot; (fc-list : family style lists them).</source>
        <translation>--font“%1”未安装：请给出已安装的字体族，需要时可带其中一种样式，例如“DejaVu Sans Bold”（fc-list : family style 可列出它们）。</translation>
    </message>
    <message>
        <source>Warning: only %1 dots will show dark, of %2 dark pixels in the frame. As drawn (the default) only pure black is sent as black, and most of this picture&apos;s dark pixels are not pure black (a JPEG&apos;s edges, smoothed lines). Convert it: --convert threshold for drawings and screenshots, --convert floyd for photos.</source>
        <translation>警告：只有 %1 个点会显示为深色，而画面内深色像素有 %2 个。按原样发送（默认）时只有纯黑才作为黑点发送，而此图片的深色像素大多不是纯黑（JPEG 的边缘、平滑的线条）。请转换：线稿和截图用 --convert threshold，照片用 --convert floyd。</translation>
    </message>
    <message>
        <source>Warning: the picture (%1x%2) is larger than the frame (%3x%4); at actual size (the default) only its top-left %5 % shows. Show it whole with --fit fit.</source>
        <translation>警告：图片（%1x%2）比画面（%3x%4）大；按实际大小（默认）只显示其左上角的 %5 %。用 --fit fit 完整显示。</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>警告：%1</translation>
    </message>
    <message>
        <source>Send a QR code of TEXT instead of a picture, as large as fits.</source>
        <translation>发送 TEXT 的二维码而不是图片，尽可能大。</translation>
    </message>
    <message>
        <source>Send the layout FILE (JSON: texts, lines, boxes, bars, QR codes, pictures, clocks) instead of a picture; with --watch, again when it, its values or its pictures change, and when a clock&apos;s minute changes.</source>
        <translation>发送布局文件 FILE（JSON：文字、线、框、条、二维码、图片、时钟）而不是图片；配合 --watch，在它、它的值或它的图片改变时以及时钟的分钟改变时再次发送。</translation>
    </message>
    <message>
        <source>Layout: the value of a {NAME} placeholder (given again for others; over --values).</source>
        <translation>布局：占位符 {NAME} 的值（可再次给出以设置其他占位符；优先于 --values）。</translation>
    </message>
    <message>
        <source>Layout: the placeholders&apos; values from FILE (a JSON object).</source>
        <translation>布局：从 FILE（一个 JSON 对象）读取占位符的值。</translation>
    </message>
    <message>
        <source>Print each frame in braille on standard error before it is sent (with -o /dev/null: a dry run).</source>
        <translation>每帧发送前以盲文字符打印到标准错误（配合 -o /dev/null：试运行）。</translation>
    </message>
    <message>
        <source>Give --%1 or --%2, not both.</source>
        <translation>请给出 --%1 或 --%2，不要同时给出。</translation>
    </message>
    <message>
        <source>--%1 applies to --layout only.</source>
        <translation>--%1 只适用于 --layout。</translation>
    </message>
    <message>
        <source>--qr is empty: give the text to encode.</source>
        <translation>--qr 为空：请给出要编码的文字。</translation>
    </message>
    <message>
        <source>Waiting for %1: there is no such file yet.</source>
        <translation>正在等待 %1：该文件尚不存在。</translation>
    </message>
    <message>
        <source>Interrupted while waiting for %1; nothing was sent.</source>
        <translation>等待 %1 时被中断；未发送任何内容。</translation>
    </message>
    <message>
        <source>morvane serve owns %1 and sends with %2: leave out %3, or give the service&apos;s.</source>
        <translation>morvane serve 正占用 %1，并以 %2 发送：请去掉 %3，或给出与服务相同的值。</translation>
    </message>
    <message>
        <source>The service on %1 ended before the frame was sent.</source>
        <translation>%1 上的服务在帧发送之前就结束了。</translation>
    </message>
    <message>
        <source>Handed to the service on %1: sent as its frame %2, dots crc32 %3.</source>
        <translation>已交给 %1 上的服务：作为其第 %2 帧发送，点阵 crc32 %3。</translation>
    </message>
    <message>
        <source>Handed to the service on %1: the display shows these dots already, so nothing was sent.</source>
        <translation>已交给 %1 上的服务：显示器已经在显示这些点，所以没有发送。</translation>
    </message>
    <message>
        <source>Handed to the service on %1: a newer frame from another producer took its place before it went out.</source>
        <translation>已交给 %1 上的服务：在它发出之前，另一个来源的更新的帧取代了它。</translation>
    </message>
    <message>
        <source>The device %1 is gone: the service keeps the frame and sends it when the device is back.</source>
        <translation>设备 %1 已断开：服务保留这一帧，设备恢复后再发送。</translation>
    </message>
    <message>
        <source>The service on %1 is ending: the frame was not sent.</source>
        <translation>%1 上的服务正在结束：这一帧没有发送。</translation>
    </message>
    <message>
        <source>The service on %1 refused the frame: %2</source>
        <translation>%1 上的服务拒绝了这一帧：%2</translation>
    </message>
    <message>
        <source>Interrupted: the service on %1 has the frame and sends it in its turn.</source>
        <translation>已中断：%1 上的服务已收到这一帧，会按顺序发送。</translation>
    </message>
    <message>
        <source>The display kept under NAME (morvane displays lists them): its port and options, where not given here.</source>
        <translation>以 NAME 保存的显示器（morvane displays 会列出）：使用它的端口和选项，此处给出的选项除外。</translation>
    </message>
    <message>
        <source>morvane %1 takes no --%2.</source>
        <translation>morvane %1 不接受 --%2。</translation>
    </message>
    <message>
        <source>How fast the rows go: nominal (65,000 dots a second, the default) or line (as fast as the line takes them, for lines faster than about 650,000 baud).</source>
        <translation>各行发送的速度：nominal（每秒 65,000 点，默认）或 line（线路能收多快就发多快，用于快于约 650,000 波特的线路）。</translation>
    </message>
    <message>
        <source>--pace &quot;%1&quot; is not valid: give nominal or line.</source>
        <translation>--pace “%1”无效：请给出 nominal 或 line。</translation>
    </message>
    <message>
        <source>--pace sets how fast a port is sent to; --output writes without pacing: leave out --pace.</source>
        <translation>--pace 设定向端口发送的速度；--output 写入时不控速：请去掉 --pace。</translation>
    </message>
    <message>
        <source>%1 (the default)</source>
        <translation>%1（默认）</translation>
    </message>
    <message>
        <source>Pause after each row, in milliseconds (0 to %1; default 0).</source>
        <translation>每行之后暂停的毫秒数（0 到 %1；默认 0）。</translation>
    </message>
    <message>
        <source>Placement in the frame: %1.</source>
        <translation>在画面中的位置：%1。</translation>
    </message>
    <message>
        <source>Send a test pattern instead of a picture: %1.</source>
        <translation>发送测试图案而不是图片：%1。</translation>
    </message>
    <message>
        <source>The conversion &quot;%1&quot; is not valid: give %2.</source>
        <translation>转换方式“%1”无效：请给出 %2。</translation>
    </message>
    <message>
        <source>The placement &quot;%1&quot; is not valid: give %2.</source>
        <translation>位置“%1”无效：请给出 %2。</translation>
    </message>
    <message>
        <source>--pattern &quot;%1&quot; is not known: give %2.</source>
        <translation>--pattern“%1”未知：请给出 %2。</translation>
    </message>
</context>
<context>
    <name>ServeText</name>
    <message>
        <source>--token-file goes with --http.</source>
        <translation>--token-file 要和 --http 一起使用。</translation>
    </message>
    <message>
        <source>--http &quot;%1&quot; is not valid: give a port (8080, this machine only) or an address and a port (192.168.1.5:8080, [::]:8080).</source>
        <translation>--http“%1”无效：请给出端口（8080，仅限本机）或地址加端口（192.168.1.5:8080、[::]:8080）。</translation>
    </message>
    <message>
        <source>--http %1 is open beyond this machine: give --token-file FILE too.</source>
        <translation>--http %1 对本机以外开放：请同时给出 --token-file FILE。</translation>
    </message>
    <message>
        <source>--token-file %1 cannot be read (%2).</source>
        <translation>无法读取 --token-file %1（%2）。</translation>
    </message>
    <message>
        <source>--token-file %1 may be read by others (mode %2): chmod 600 %1.</source>
        <translation>--token-file %1 其他人也能读取（权限 %2）：请执行 chmod 600 %1。</translation>
    </message>
    <message>
        <source>--token-file %1 holds no token of %2 to %3 characters on its first line (head -c 24 /dev/urandom | base64 makes one).</source>
        <translation>--token-file %1 的第一行没有 %2 到 %3 个字符的令牌（head -c 24 /dev/urandom | base64 可以生成一个）。</translation>
    </message>
    <message>
        <source>Give one source to show first: one picture, one --text, or --text-file, --pattern, --qr or --layout.</source>
        <translation>请只给出一个首先显示的内容：一张图片、一个 --text，或 --text-file、--pattern、--qr、--layout 之一。</translation>
    </message>
    <message>
        <source>Owns the display and shows what producers hand it: `morvane send --port DEVICE` hands its frames over, and with --http, POST /text, /picture, /pattern, /qr, /layout and /values; the newest wins. Goes on when the device goes away, and sends the current frame again when it is back. Ends after the frame in progress on Ctrl-C or SIGTERM. The source options give what is shown first; a file it is drawn from is followed.</source>
        <translation>独占显示器并显示各个来源交给它的内容：`morvane send --port DEVICE` 会把帧交给它，加上 --http 后还可以 POST /text、/picture、/pattern、/qr、/layout 和 /values；最新的内容优先。设备断开后继续运行，设备恢复后再次发送当前帧。收到 Ctrl-C 或 SIGTERM 时，在正在发送的帧结束后退出。内容选项指定首先显示的内容；会跟踪它所来自的文件。</translation>
    </message>
    <message>
        <source>A picture to show first (BMP, GIF, JPEG, PNG, WebP or SVG).</source>
        <translation>首先显示的图片（BMP、GIF、JPEG、PNG、WebP 或 SVG）。</translation>
    </message>
    <message>
        <source>Take sources over HTTP too, on PORT of this machine only, or on ADDR:PORT (then --token-file is needed).</source>
        <translation>同时通过 HTTP 接收内容，只在本机的 PORT 上，或在 ADDR:PORT 上（此时需要 --token-file）。</translation>
    </message>
    <message>
        <source>HTTP: every request but the page&apos;s must carry the token in FILE (its first line, 16 characters or more; the file chmod 600) as &quot;Authorization: Bearer TOKEN&quot;.</source>
        <translation>HTTP：除页面本身以外的每个请求都必须以“Authorization: Bearer TOKEN”带上 FILE 中的令牌（文件第一行，至少 16 个字符；文件权限 chmod 600）。</translation>
    </message>
    <message>
        <source>Serial device of the display.</source>
        <translation>显示器的串口设备。</translation>
    </message>
    <message>
        <source>Print no line for each frame sent; problems still.</source>
        <translation>发送每一帧时不输出行；问题仍会输出。</translation>
    </message>
    <message>
        <source>The display is mounted turned clockwise: 0, 90, 180 or 270.</source>
        <translation>显示器顺时针旋转安装的角度：0、90、180 或 270。</translation>
    </message>
    <message>
        <source>The display is seen from behind: left and right swapped.</source>
        <translation>从背面观看显示器：左右互换。</translation>
    </message>
    <message>
        <source>Show TEXT first, black on white (\n or a line break starts a new line; - reads it from standard input).</source>
        <translation>首先显示文字 TEXT，白底黑字（\n 或换行开始新的一行；- 表示从标准输入读取）。</translation>
    </message>
    <message>
        <source>Show the text of FILE (UTF-8) first, and again each time the file changes.</source>
        <translation>首先显示文件 FILE（UTF-8）中的文字，文件每次改变时再显示一次。</translation>
    </message>
    <message>
        <source>Name the display&apos;s serial device with --port, or the display with --display.</source>
        <translation>请用 --port 指定显示器的串口设备，或用 --display 指定显示器。</translation>
    </message>
    <message>
        <source>The serial port %1 is not there; the frames wait for it, and the service looks for it every second.</source>
        <translation>串口 %1 不存在；帧会等待它，服务每秒检查一次。</translation>
    </message>
    <message>
        <source>The serial port %1 stopped working (%2): the device was unplugged or hung up. The frames wait for it, and the service looks for it every second.</source>
        <translation>串口 %1 停止工作（%2）：设备已拔出或已挂断。帧会等待它，服务每秒检查一次。</translation>
    </message>
    <message>
        <source>%1 The service tries again every second.</source>
        <translation>%1 服务每秒重试一次。</translation>
    </message>
    <message>
        <source>The serial port %1 is back: the current frame goes out.</source>
        <translation>串口 %1 已恢复：发送当前帧。</translation>
    </message>
    <message>
        <source>The machine woke from a suspend: the current frame goes out again.</source>
        <translation>计算机从休眠中唤醒：再次发送当前帧。</translation>
    </message>
    <message>
        <source>Frame %1 sent to %2 in %3 s (from %4), dots crc32 %5.</source>
        <translation>第 %1 帧已在 %3 秒内发送到 %2（来自 %4），点阵 crc32 %5。</translation>
    </message>
    <message>
        <source>Nothing shown from %1: %2</source>
        <translation>来自 %1 的内容没有显示：%2</translation>
    </message>
    <message>
        <source>HTTP on %1, for this machine only.</source>
        <translation>HTTP 在 %1，仅限本机。</translation>
    </message>
    <message>
        <source>HTTP on %1, for this machine only; every request but the page&apos;s must carry the token (Authorization: Bearer).</source>
        <translation>HTTP 在 %1，仅限本机；除页面本身以外的每个请求都必须带上令牌（Authorization: Bearer）。</translation>
    </message>
    <message>
        <source>HTTP on %1, open to the network: every request but the page&apos;s must carry the token (Authorization: Bearer). The token goes unencrypted: use it on a network you trust.</source>
        <translation>HTTP 在 %1，对网络开放：除页面本身以外的每个请求都必须带上令牌（Authorization: Bearer）。令牌以明文传输：请只在可信的网络中使用。</translation>
    </message>
    <message>
        <source>HTTP cannot listen on %1 (%2).</source>
        <translation>HTTP 无法在 %1 上监听（%2）。</translation>
    </message>
    <message>
        <source>The folder %1 for the service&apos;s socket cannot be used (%2). It must be yours and closed to others (chmod 700).</source>
        <translation>无法使用服务套接字所在的文件夹 %1（%2）。它必须属于您，并且不对其他人开放（chmod 700）。</translation>
    </message>
    <message>
        <source>Another morvane serve (process %1) owns this display already (%2).</source>
        <translation>另一个 morvane serve（进程 %1）已经占用了这台显示器（%2）。</translation>
    </message>
    <message>
        <source>The service&apos;s socket %1 cannot be made (%2).</source>
        <translation>无法创建服务套接字 %1（%2）。</translation>
    </message>
    <message>
        <source>Serving %1 (%2x%3, %4): morvane send --port %1 hands its frames over.</source>
        <translation>正在服务 %1（%2x%3，%4）：morvane send --port %1 会把帧交给本服务。</translation>
    </message>
    <message>
        <source>the command line</source>
        <translation>命令行</translation>
    </message>
    <message>
        <source>The connection to the port %1 was lost (%2). The frames wait for it, and the service connects again every second.</source>
        <translation>与端口 %1 的连接已断开（%2）。帧会等待它，服务每秒重新连接一次。</translation>
    </message>
    <message>
        <source>--mqtt-password-file %1 cannot be read (%2).</source>
        <translation>无法读取 --mqtt-password-file %1（%2）。</translation>
    </message>
    <message>
        <source>--mqtt-password-file %1 may be read by others (mode %2): chmod 600 %1.</source>
        <translation>--mqtt-password-file %1 其他人也能读取（权限 %2）：请执行 chmod 600 %1。</translation>
    </message>
    <message>
        <source>--mqtt-password-file %1 holds no password on its first line.</source>
        <translation>--mqtt-password-file %1 的第一行没有密码。</translation>
    </message>
    <message>
        <source>--%1 goes with --mqtt.</source>
        <translation>--%1 要和 --mqtt 一起使用。</translation>
    </message>
    <message>
        <source>--mqtt &quot;%1&quot; is not valid: give the broker&apos;s host, and a port after a colon if it is not 1883 (broker.lan, 192.168.1.5:1884, [::1]:1883).</source>
        <translation>--mqtt“%1”无效：请给出代理服务器的主机名，端口不是 1883 时在冒号后给出端口（broker.lan、192.168.1.5:1884、[::1]:1883）。</translation>
    </message>
    <message>
        <source>--mqtt-password-file goes with --mqtt-user.</source>
        <translation>--mqtt-password-file 要和 --mqtt-user 一起使用。</translation>
    </message>
    <message>
        <source>--mqtt-ca goes with --mqtt-tls.</source>
        <translation>--mqtt-ca 要和 --mqtt-tls 一起使用。</translation>
    </message>
    <message>
        <source>--mqtt-ca %1 cannot be read.</source>
        <translation>无法读取 --mqtt-ca %1。</translation>
    </message>
    <message>
        <source>--mqtt-prefix &quot;%1&quot; is not valid: give one or more levels of letters, digits, &apos;_&apos;, &apos;-&apos; and &apos;.&apos; joined by &apos;/&apos; (home/displays); no &apos;+&apos;, &apos;#&apos; or empty level.</source>
        <translation>--mqtt-prefix“%1”无效：请给出一级或多级由字母、数字、&apos;_&apos;、&apos;-&apos; 和 &apos;.&apos; 组成、以 &apos;/&apos; 连接的名称（home/displays）；不能有 &apos;+&apos;、&apos;#&apos; 或空的一级。</translation>
    </message>
    <message>
        <source>The device %1 gives no name for its MQTT topics: give one with --name (letters, digits, &apos;_&apos;, &apos;-&apos; and &apos;.&apos;).</source>
        <translation>设备 %1 无法作为 MQTT 主题中的名称：请用 --name 给出名称（字母、数字、&apos;_&apos;、&apos;-&apos; 和 &apos;.&apos;）。</translation>
    </message>
    <message>
        <source>--name &quot;%1&quot; is not valid: give up to %2 letters, digits, &apos;_&apos;, &apos;-&apos; and &apos;.&apos; (no &apos;/&apos;, &apos;+&apos; or &apos;#&apos;), and not &quot;all&quot;, which every display listens to.</source>
        <translation>--name“%1”无效：请给出最多 %2 个字母、数字、&apos;_&apos;、&apos;-&apos; 和 &apos;.&apos;（不能有 &apos;/&apos;、&apos;+&apos; 或 &apos;#&apos;），并且不能是“all”，所有显示器都监听它。</translation>
    </message>
    <message>
        <source>Take sources over MQTT too, from the broker at HOST (port 1883, or 8883 with --mqtt-tls): PREFIX/NAME/text, /picture, /layout, /values, /pattern, /qr and the same under PREFIX/all/; the state is published on PREFIX/NAME/state.</source>
        <translation>同时通过 MQTT 从 HOST 上的代理服务器接收内容（端口 1883，使用 --mqtt-tls 时为 8883）：PREFIX/NAME/text、/picture、/layout、/values、/pattern、/qr，以及 PREFIX/all/ 下的同名主题；状态发布在 PREFIX/NAME/state 上。</translation>
    </message>
    <message>
        <source>MQTT: log in to the broker as USER.</source>
        <translation>MQTT：以用户 USER 登录代理服务器。</translation>
    </message>
    <message>
        <source>MQTT: the password is the first line of FILE (chmod 600); never on the command line.</source>
        <translation>MQTT：密码为 FILE 的第一行（chmod 600）；密码绝不出现在命令行上。</translation>
    </message>
    <message>
        <source>MQTT: connect over TLS, the broker&apos;s certificate checked against the system&apos;s authorities (or --mqtt-ca) and its host name.</source>
        <translation>MQTT：通过 TLS 连接，用系统的证书颁发机构（或 --mqtt-ca）检查代理服务器的证书及其主机名。</translation>
    </message>
    <message>
        <source>MQTT: the authority&apos;s certificate (PEM) the broker&apos;s is checked against.</source>
        <translation>MQTT：用来检查代理服务器证书的颁发机构证书（PEM）。</translation>
    </message>
    <message>
        <source>MQTT: the topics&apos; first levels (default morvane).</source>
        <translation>MQTT：主题的前几级（默认 morvane）。</translation>
    </message>
    <message>
        <source>MQTT: the display&apos;s name in its topics (default the display&apos;s name from --display, else the device&apos;s base name).</source>
        <translation>MQTT：显示器在主题中的名称（默认为 --display 的名称，否则为设备的文件名）。</translation>
    </message>
    <message>
        <source>MQTT: publish Home Assistant discovery configs under homeassistant/: a text, the frame as an image and a sensor of frames sent.</source>
        <translation>MQTT：在 homeassistant/ 下发布 Home Assistant 自动发现配置：一个文本、以图像显示的当前帧和一个已发送帧数的传感器。</translation>
    </message>
    <message>
        <source>MQTT: connected to %1; listening on %2/+ and %3/+.</source>
        <translation>MQTT：已连接到 %1；正在监听 %2/+ 和 %3/+。</translation>
    </message>
    <message>
        <source>MQTT: the broker %1 cannot be reached (%2); the service tries again, and shows what the other doors hand it meanwhile.</source>
        <translation>MQTT：无法连接代理服务器 %1（%2）；服务会重试，其间照常显示其他入口交给它的内容。</translation>
    </message>
    <message>
        <source>MQTT: the broker %1 refused the connection (%2); check --mqtt-user and --mqtt-password-file. The service tries again.</source>
        <translation>MQTT：代理服务器 %1 拒绝了连接（%2）；请检查 --mqtt-user 和 --mqtt-password-file。服务会重试。</translation>
    </message>
    <message>
        <source>MQTT: the connection to %1 broke (%2); the service connects again.</source>
        <translation>MQTT：与 %1 的连接已断开（%2）；服务正在重新连接。</translation>
    </message>
    <message>
        <source>MQTT: nothing shown from %1: %2</source>
        <translation>MQTT：来自 %1 的内容没有显示：%2</translation>
    </message>
    <message>
        <source>MQTT cannot start (%1).</source>
        <translation>MQTT 无法启动（%1）。</translation>
    </message>
</context>
<context>
    <name>SourceKinds</name>
    <message>
        <source>Paste a picture</source>
        <translation>粘贴图片</translation>
    </message>
    <message>
        <source>Text…</source>
        <translation>文字…</translation>
    </message>
    <message>
        <source>Test pattern</source>
        <translation>测试图案</translation>
    </message>
    <message>
        <source>QR code…</source>
        <translation>二维码…</translation>
    </message>
    <message>
        <source>Layout…</source>
        <translation>布局…</translation>
    </message>
</context>
<context>
    <name>SourceMessages</name>
    <message>
        <source>%1 cannot be read (%2).</source>
        <translation>无法读取 %1（%2）。</translation>
    </message>
    <message>
        <source>%1 holds more than %2 characters.</source>
        <translation>%1 的内容超过 %2 个字符。</translation>
    </message>
    <message>
        <source>%1 holds no text: give the words to show.</source>
        <translation>%1 中没有文字：请给出要显示的文字。</translation>
    </message>
    <message>
        <source>%1 is a folder or a special file (a FIFO, a device), not a text file.</source>
        <translation>%1 是文件夹或特殊文件（FIFO、设备），不是文本文件。</translation>
    </message>
</context>
<context>
    <name>TextDialog</name>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Text to show</source>
        <translation>要显示的文字</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Default: made for pixels when small</source>
        <translation>默认：小字用点阵字体</translation>
    </message>
    <message>
        <source>From %1 to %2 dots the default is a font made for pixels, at other sizes a plain sans</source>
        <translation>%1 到 %2 点默认用为像素设计的点阵字体，其他大小用简洁的无衬线字体</translation>
    </message>
    <message>
        <source>Font style</source>
        <translation>字体样式</translation>
    </message>
    <message>
        <source>Size in dots</source>
        <translation>大小（点）</translation>
    </message>
    <message>
        <source>Largest that fits</source>
        <translation>能容纳的最大字号</translation>
    </message>
    <message>
        <source> dots</source>
        <translation> 点</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>靠左</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>靠右</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>粗体(&amp;B)</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>粗体</translation>
    </message>
    <message>
        <source>Margin in dots</source>
        <translation>边距（点）</translation>
    </message>
    <message>
        <source>Dots kept clear along each edge of the frame</source>
        <translation>画面每条边留出的空白点数</translation>
    </message>
    <message>
        <source>&amp;Text (a new line starts a new line):</source>
        <translation>文字(&amp;T)（换行即另起一行）：</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>字体(&amp;F)：</translation>
    </message>
    <message>
        <source>St&amp;yle:</source>
        <translation>样式(&amp;Y)：</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>大小(&amp;S)：</translation>
    </message>
    <message>
        <source>&amp;Alignment:</source>
        <translation>对齐(&amp;A)：</translation>
    </message>
    <message>
        <source>&amp;Margin:</source>
        <translation>边距(&amp;M)：</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>常规</translation>
    </message>
</context>
<context>
    <name>TextMessages</name>
    <message>
        <source>The text does not fit the frame at any size: nothing of it would show. Shorten it, or give a smaller --margin.</source>
        <translation>文字在任何字号下都放不进画面：一点也显示不出来。请缩短文字，或给出更小的 --margin。</translation>
    </message>
    <message>
        <source>The text does not fit the frame at any size: nothing of it would show. Shorten it, or choose a smaller margin.</source>
        <translation>文字在任何字号下都放不进画面：一点也显示不出来。请缩短文字，或选择更小的边距。</translation>
    </message>
    <message>
        <source>The text does not fit the frame at --font-size %1: nothing of it would show. It fits at %2 dots: give --font-size %2 or less, or leave --font-size out for the largest that fits.</source>
        <translation>文字在 --font-size %1 时放不进画面：一点也显示不出来。%2 点时可以放下：请给出 --font-size %2 或更小，或省略 --font-size 以取能容纳的最大字号。</translation>
    </message>
    <message>
        <source>The text does not fit the frame at %1 dots: nothing of it would show. It fits at %2 dots: choose %2 or less, or &quot;Largest that fits&quot;.</source>
        <translation>文字在 %1 点时放不进画面：一点也显示不出来。%2 点时可以放下：请选择 %2 或更小，或选“能容纳的最大字号”。</translation>
    </message>
    <message>
        <source>--margin %1 leaves no room for the text in a frame of %2 x %3 dots: give %4 or less.</source>
        <translation>--margin %1 在 %2 x %3 点的画面中没有给文字留下空间：请给出 %4 或更小。</translation>
    </message>
    <message>
        <source>A margin of %1 dots leaves no room for the text in a frame of %2 x %3 dots: choose %4 or less.</source>
        <translation>%1 点的边距在 %2 x %3 点的画面中没有给文字留下空间：请选择 %4 或更小。</translation>
    </message>
    <message>
        <source>The text has no letter that shows: give the words to show.</source>
        <translation>文字中没有能显示出来的字：请给出要显示的文字。</translation>
    </message>
</context>
<context>
    <name>ToneDialog</name>
    <message>
        <source>Tone</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>&amp;Brightness:</source>
        <translation>亮度(&amp;B)：</translation>
    </message>
    <message>
        <source>&amp;Contrast:</source>
        <translation>对比度(&amp;C)：</translation>
    </message>
    <message>
        <source>&amp;Gamma:</source>
        <translation>伽马(&amp;G)：</translation>
    </message>
    <message>
        <source>Each 25 doubles or halves the light</source>
        <translation>每 25 使光加倍或减半</translation>
    </message>
    <message>
        <source>Steeper or flatter through middle grey; black and white stay</source>
        <translation>在中灰处更陡或更平；黑与白保持不变</translation>
    </message>
    <message>
        <source>Above 1 lifts the mid-tones, below 1 sinks them</source>
        <translation>大于 1 提亮中间调，小于 1 压暗中间调</translation>
    </message>
    <message>
        <source>&amp;Auto levels: the darkest 0.5 % of the dots black, the brightest 0.5 % white</source>
        <translation>自动色阶(&amp;A)：最暗的 0.5 % 的点变黑，最亮的 0.5 % 变白</translation>
    </message>
    <message>
        <source>The tone changes the converted modes only (threshold and dithering); as drawn, the picture is sent as it is.</source>
        <translation>色调只作用于转换模式（阈值和抖动）；按原样时，图片原样发送。</translation>
    </message>
</context>
<context>
    <name>WholeProgramText</name>
    <message>
        <source>Standard input cannot be kept for the rest of morvane: %1.</source>
        <translation>无法为 morvane 的其余部分保留标准输入：%1。</translation>
    </message>
    <message>
        <source>The rest of morvane (%1) cannot be started: %2. Install the program again.</source>
        <translation>无法启动 morvane 的其余部分（%1）：%2。请重新安装本程序。</translation>
    </message>
</context>
<context>
    <name>WindowInstance</name>
    <message>
        <source>%1 is held by another start</source>
        <translation>%1 被另一次启动占用</translation>
    </message>
    <message>
        <source>%1 cannot be made</source>
        <translation>无法建立 %1</translation>
    </message>
</context>
</TS>
