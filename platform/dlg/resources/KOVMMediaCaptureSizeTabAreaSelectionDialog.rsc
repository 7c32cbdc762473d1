# English texts of the capture size dialog with a resolution per axis.
Title = "Capture Size";
Xpixel.Title = "Width (pixels):";
Ypixel.Title = "Height (pixels):";
Percent.Title = "Percentage:";
Width.Title = "Width:";
Height.Title = "Height:";
XDpi.Title = "Horizontal resolution:";
YDpi.Title = "Vertical resolution:";
Save As Default.Title = "Save as default";
