<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DecodeCommand</name>
    <message numerus="yes">
        <source>%n finding(s)</source>
        <translation>
            <numerusform>%n finding</numerusform>
            <numerusform>%n findings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n frame</numerusform>
            <numerusform>%n frames</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FindingWords</name>
    <message numerus="yes">
        <source>frame %1: %n more of this kind, not listed: %2</source>
        <translation>
            <numerusform>frame %1: %n more of this kind, not listed: %2</numerusform>
            <numerusform>frame %1: %n more of this kind, not listed: %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) outside a frame, before a start command</source>
        <translation>
            <numerusform>a byte outside a frame, before a start command</numerusform>
            <numerusform>%n bytes outside a frame, before a start command</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LayoutMessages</name>
    <message numerus="yes">
        <source>%n line(s) left out below the others</source>
        <translation>
            <numerusform>%n line left out below the others</numerusform>
            <numerusform>%n lines left out below the others</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message numerus="yes">
        <source>The send stopped after %n row(s) had been handed to the serial port; the device may have received fewer.</source>
        <translation>
            <numerusform>The send stopped after %n row had been handed to the serial port; the device may have received less.</numerusform>
            <numerusform>The send stopped after %n rows had been handed to the serial port; the device may have received fewer.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The settings &quot;%1&quot; have %n field(s); type four, separated by commas: baud rate, parity, data bits and stop bits, as in %2.</source>
        <translation>
            <numerusform>The settings &quot;%1&quot; have %n field; type four, separated by commas: baud rate, parity, data bits and stop bits, as in %2.</numerusform>
            <numerusform>The settings &quot;%1&quot; have %n fields; type four, separated by commas: baud rate, parity, data bits and stop bits, as in %2.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OneMessageBox</name>
    <message numerus="yes">
        <source>… and %n more like these.</source>
        <translation>
            <numerusform>… and %n more like these.</numerusform>
            <numerusform>… and %n more like these.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PictureMessages</name>
    <message numerus="yes">
        <source>it would take too long to show whole: its images hold more than %1 million dots in all, and only its first %n frame(s) come within that; save it again with fewer or smaller frames</source>
        <translation>
            <numerusform>it would take too long to show whole: its images hold more than %1 million dots in all, and only its first %n frame(s) come within that; save it again with fewer or smaller frames</numerusform>
            <numerusform>it would take too long to show whole: its images hold more than %1 million dots in all, and only its first %n frame(s) come within that; save it again with fewer or smaller frames</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n picture file(s) in the picture folder &quot;%1&quot; cannot be opened (%2) and are left out of the list; check that you may open that folder and its files.</source>
        <translation>
            <numerusform>%n picture file(s) in the picture folder &quot;%1&quot; cannot be opened (%2) and are left out of the list; check that you may open that folder and its files.</numerusform>
            <numerusform>%n picture file(s) in the picture folder &quot;%1&quot; cannot be opened (%2) and are left out of the list; check that you may open that folder and its files.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SendText</name>
    <message numerus="yes">
        <source>Warning: %n line(s) of the text do not fit the frame at %1 dots and are left out.</source>
        <translation>
            <numerusform>Warning: %n line of the text does not fit the frame at %1 dots and is left out.</numerusform>
            <numerusform>Warning: %n lines of the text do not fit the frame at %1 dots and are left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Interrupted after %n whole frame(s) to %1.</source>
        <translation>
            <numerusform>Interrupted after %n whole frame to %1.</numerusform>
            <numerusform>Interrupted after %n whole frames to %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 has %n frame(s): there is no frame %2.</source>
        <translation>
            <numerusform>%1 has %n frame: there is no frame %2.</numerusform>
            <numerusform>%1 has %n frames: there is no frame %2.</numerusform>
        </translation>
    </message>
</context>
</TS>
