    3ec0:	push   %r14
    3ec2:	push   %r13
    3ec4:	mov    %rdi,%r13
    3ec7:	push   %r12
    3ec9:	mov    %rsi,%r12
    3ecc:	push   %rbp
    3ecd:	lea    0x144c(%rip),%rbp        # 5320 <std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned int, unsigned int)::__digits>
    3ed4:	push   %rbx
    3ed5:	mov    $0x1,%ebx
    3eda:	sub    $0x20,%rsp
    3ede:	xchg   %ax,%ax
    3ee0:	cmp    $0xc8,%bx
    3ee5:	jg     4082 <RunShortWorkload+0x1c2>
    3eeb:	cmpq   $0x0,0x10(%r12)
    3ef1:	je     40fd <RunShortWorkload+0x23d>
    3ef7:	mov    %r12,%rdi
    3efa:	call   *0x18(%r12)
    3eff:	movswl %bx,%ecx
    3f02:	imul   $0xcccccccd,%ecx,%eax
    3f08:	add    $0x19999998,%eax
    3f0d:	ror    %eax
    3f0f:	cmp    $0x19999998,%eax
    3f14:	jbe    3f48 <RunShortWorkload+0x88>
    3f16:	mov    $0x1,%eax
    3f1b:	xor    %edx,%edx
    3f1d:	jmp    3f34 <RunShortWorkload+0x74>
    3f1f:	nop
    3f20:	add    $0x1,%dx
    3f24:	jo     2308 <RunShortWorkload [clone .cold]>
    3f2a:	add    $0x1,%ax
    3f2e:	jo     410a <RunShortWorkload+0x24a>
    3f34:	cmp    $0x7d00,%ax
    3f38:	jle    3f20 <RunShortWorkload+0x60>
    3f3a:	add    $0x1,%bx
    3f3e:	jno    3ee0 <RunShortWorkload+0x20>
    3f40:	jmp    2308 <RunShortWorkload [clone .cold]>
    3f45:	nopl   (%rax)
    3f48:	mov    %ecx,%esi
    3f4a:	shr    $0x1f,%esi
    3f4d:	test   %bx,%bx
    3f50:	js     4048 <RunShortWorkload+0x188>
    3f56:	movzbl %sil,%eax
    3f5a:	cmp    $0x9,%ecx
    3f5d:	jbe    408f <RunShortWorkload+0x1cf>
    3f63:	cmp    $0x63,%ecx
    3f66:	jbe    40be <RunShortWorkload+0x1fe>
    3f6c:	lea    0x10(%rsp),%r14
    3f71:	add    $0x3,%eax
    3f74:	mov    $0x2,%edi
    3f79:	mov    %r14,(%rsp)
    3f7d:	nopl   (%rax)
    3f80:	mov    %eax,%r9d
    3f83:	test   %eax,%eax
    3f85:	je     3f99 <RunShortWorkload+0xd9>
    3f87:	xor    %edx,%edx
    3f89:	mov    %edx,%r8d
    3f8c:	add    $0x1,%edx
    3f8f:	movb   $0x2d,(%r14,%r8,1)
    3f94:	cmp    %r9d,%edx
    3f97:	jb     3f89 <RunShortWorkload+0xc9>
    3f99:	mov    %rax,0x8(%rsp)
    3f9e:	movzbl %sil,%esi
    3fa2:	movb   $0x0,0x10(%rsp,%rax,1)
    3fa7:	add    (%rsp),%rsi
    3fab:	cmp    $0x63,%ecx
    3fae:	jbe    3ff4 <RunShortWorkload+0x134>
    3fb0:	mov    %ecx,%edx
    3fb2:	mov    %ecx,%eax
    3fb4:	imul   $0x51eb851f,%rdx,%rdx
    3fbb:	shr    $0x25,%rdx
    3fbf:	imul   $0x64,%edx,%r8d
    3fc3:	sub    %r8d,%eax
    3fc6:	mov    %ecx,%r8d
    3fc9:	mov    %edx,%ecx
    3fcb:	mov    %edi,%edx
    3fcd:	add    %eax,%eax
    3fcf:	lea    0x1(%rax),%r9d
    3fd3:	movzbl 0x0(%rbp,%rax,1),%eax
    3fd8:	movzbl 0x0(%rbp,%r9,1),%r9d
    3fde:	mov    %r9b,(%rsi,%rdx,1)
    3fe2:	lea    -0x1(%rdi),%edx
    3fe5:	sub    $0x2,%edi
    3fe8:	mov    %al,(%rsi,%rdx,1)
    3feb:	cmp    $0x270f,%r8d
    3ff2:	ja     3fb0 <RunShortWorkload+0xf0>
    3ff4:	lea    0x30(%rcx),%eax
    3ff7:	cmp    $0x9,%ecx
    3ffa:	jbe    400e <RunShortWorkload+0x14e>
    3ffc:	add    %ecx,%ecx
    3ffe:	lea    0x1(%rcx),%eax
    4001:	movzbl 0x0(%rbp,%rax,1),%eax
    4006:	mov    %al,0x1(%rsi)
    4009:	movzbl 0x0(%rbp,%rcx,1),%eax
    400e:	mov    %al,(%rsi)
    4010:	cmpq   $0x0,0x10(%r13)
    4015:	je     40f8 <RunShortWorkload+0x238>
    401b:	mov    %rsp,%rsi
    401e:	mov    %r13,%rdi
    4021:	call   *0x18(%r13)
    4025:	mov    (%rsp),%rdi
    4029:	cmp    %r14,%rdi
    402c:	je     3f16 <RunShortWorkload+0x56>
    4032:	mov    0x10(%rsp),%rax
    4037:	lea    0x1(%rax),%rsi
    403b:	call   2140 <operator delete(void*, unsigned long)@plt>
    4040:	jmp    3f16 <RunShortWorkload+0x56>
    4045:	nopl   (%rax)
    4048:	neg    %ecx
    404a:	movzbl %sil,%eax
    404e:	cmp    $0x9,%ecx
    4051:	jbe    408f <RunShortWorkload+0x1cf>
    4053:	cmp    $0x63,%ecx
    4056:	jbe    40be <RunShortWorkload+0x1fe>
    4058:	cmp    $0x3e7,%ecx
    405e:	jbe    3f6c <RunShortWorkload+0xac>
    4064:	cmp    $0x270f,%ecx
    406a:	jbe    40d4 <RunShortWorkload+0x214>
    406c:	lea    0x10(%rsp),%r14
    4071:	add    $0x5,%eax
    4074:	mov    $0x4,%edi
    4079:	mov    %r14,(%rsp)
    407d:	jmp    3f80 <RunShortWorkload+0xc0>
    4082:	add    $0x20,%rsp
    4086:	pop    %rbx
    4087:	pop    %rbp
    4088:	pop    %r12
    408a:	pop    %r13
    408c:	pop    %r14
    408e:	ret
    408f:	lea    0x10(%rsp),%r14
    4094:	lea    0x1(%rax),%edx
    4097:	mov    %r14,(%rsp)
    409b:	test   %eax,%eax
    409d:	jne    40ea <RunShortWorkload+0x22a>
    409f:	mov    $0x2d,%eax
    40a4:	movzbl %sil,%esi
    40a8:	movq   $0x1,0x8(%rsp)
    40b1:	mov    %ax,0x10(%rsp)
    40b6:	add    %r14,%rsi
    40b9:	jmp    3ff4 <RunShortWorkload+0x134>
    40be:	lea    0x10(%rsp),%r14
    40c3:	add    $0x2,%eax
    40c6:	mov    $0x1,%edi
    40cb:	mov    %r14,(%rsp)
    40cf:	jmp    3f80 <RunShortWorkload+0xc0>
    40d4:	lea    0x10(%rsp),%r14
    40d9:	add    $0x4,%eax
    40dc:	mov    $0x3,%edi
    40e1:	mov    %r14,(%rsp)
    40e5:	jmp    3f80 <RunShortWorkload+0xc0>
    40ea:	mov    %edx,%eax
    40ec:	xor    %edi,%edi
    40ee:	jmp    3f80 <RunShortWorkload+0xc0>
    40f3:	nopl   0x0(%rax,%rax,1)
    40f8:	call   2070 <std::__throw_bad_function_call()@plt>
    40fd:	call   2070 <std::__throw_bad_function_call()@plt>
    4102:	mov    %rax,%rbx
    4105:	jmp    230d <RunShortWorkload [clone .cold]+0x5>
    410a:	jmp    2308 <RunShortWorkload [clone .cold]>
    410f:	nop
0000000000002308 <RunShortWorkload [clone .cold]>:
    2308:	call   2562 <RaiseOverflow()>
