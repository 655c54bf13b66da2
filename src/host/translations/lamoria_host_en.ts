<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>host::AcadError</name>
    <message>
        <source>Invalid input: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filter value of code %1 is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filter arrays differ in length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filter value of code %1 is not a name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filter code %1 is not supported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawing has no file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate record name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object was erased</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object is referenced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No document is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operation unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drawing host has ended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Object doesn&apos;t support this property or method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drawing has been closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: selection mode %1 needs points</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No window to pick in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: object of another drawing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: empty name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: layer of another drawing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown handle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: export type %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: selection set of another host</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File error: %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid input: window state %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On locked layer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file (a device, a pipe or a socket); it is left as it is</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a link to %1, whose folder does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a file in the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file changed on disk (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot keep the file&apos;s owner: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot keep the file&apos;s permissions: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot set the file&apos;s permissions: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot keep the previous file as .bak (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file was only partly written (%1); the whole drawing is in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file was written, but its folder could not be made durable: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>host::CommandLine</name>
    <message>
        <source>No drawing is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commands (the alias in brackets):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Command:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.  Press F1 for help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>*Cancel*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Script stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select objects:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>host::Commands</name>
    <message>
        <source>Cannot read script file &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify corner of window or [All/Extents/Previous/Window] &lt;Extents&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify first corner:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Specify opposite corner:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requires a point (x,y).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No previous view saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Point or option keyword required.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter new value for FILEDIA &lt;%1&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requires an integer between 0 and 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scripts (*.scr)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter script file name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find script file &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Regenerating model.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter an option [?/Make/Set/New/ON/OFF/Color/Ltype/LWeight/Plot/Freeze/Thaw/LOck/Unlock]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name for new layer (becomes the current layer) &lt;%1&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name to make current &lt;%1&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list for new layer(s):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter color name or number (1-255):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a loaded linetype name &lt;Continuous&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter lineweight (0.0mm-2.11mm):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a plotting preference [Plot/No plot] &lt;Plot&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Really want layer %1 (the CURRENT layer) off? &lt;N&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No drawing is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to turn On:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to turn Off:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) for color %1 &lt;%2&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) for linetype &quot;%1&quot; &lt;%2&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layers(s) for lineweight %1mm &lt;%2&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name(s) for this plot preference &lt;%1&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to freeze:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to thaw:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to lock:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name list of layer(s) to unlock:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid option keyword.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot find layer &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid layer name: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer &quot;%1&quot; already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid color.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linetype %1 not found.  Use LINETYPE command to load it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid lineweight.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot set frozen layer &quot;%1&quot; current.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No matching layer names found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot freeze layer &quot;%1&quot;.  It is the CURRENT layer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer name	State	Color	Linetype</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Frozen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current layer: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>** Command not allowed in Model Tab **</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter an option [?/Freeze/Thaw/Reset/Newfrz/Vpvisdflt]:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name(s) to freeze:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name(s) to thaw:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name(s) to reset:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter name(s) of new layers frozen in all viewports:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter layer name(s) to change viewport visibility:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter an option [All/Current] &lt;Current&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a viewport visibility option [Frozen/Thawed] &lt;Thawed&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No floating viewport is active.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layers currently frozen in viewport %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything has been undone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the number of operations to undo &lt;1&gt;:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requires a positive integer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a script: it holds no text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The drawing host has ended.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>host::HostDialogs</name>
    <message>
        <source>All files (*.*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Drawing As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawings (*.dxf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was damaged and has been repaired:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the drawing to keep the repairs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is damaged and has been read as it is:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>host::HostWindow</name>
    <message>
        <source>Select objects: (pick or drag a window, Enter ends, Esc cancels)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Recent Drawings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom &amp;Extents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom &amp;Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Command List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(none)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear the List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawings (*.dxf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the drawing.
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save %1.
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Redo: %1</source>
        <translation></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>host::Repairs</name>
    <message>
        <source>the end-of-file marker was missing and has been added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>header variables outside the HEADER section have been moved into it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>groups after an ENDSEC have been moved or removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a %1 standing outside any section has been put into a %2 section</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sections of the same name one after the other have been joined</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an ENDSEC outside any section has been removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>some layers have the name of another layer, in the same or another letter case (&quot;%1&quot;, &quot;%2&quot;); each is kept as a layer of its own</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
